// The installed programs in the shell. On Windows 3.x (a version beginning
// with "3.") a Program Manager group "QEL" through DDE; on later versions a
// folder "QEL" of shortcuts in the Programs folder, which on this host is a
// submenu "QEL" of the desktop's application menu (platform/shell_services.h).
// Only the programs that are there are offered, in the order
// QELADM32.EXE, LAUNCH.EXE, QEL32.EXE, QELWEBAD.EXE; each starts with
// InstallDir as its working directory.
#pragma once

// "Unable to create group!" when Program Manager does not take the group;
// a shortcut that cannot be saved, or a missing Programs folder, is not
// reported.
void CreateProgramItems();
