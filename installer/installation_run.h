// The installation run, once the main window is up: the wizard, the target
// tree (a new one, or one carried over from v2.2x), the copy of the disks,
// the site's contact details and the program items, and the end. Its
// windows are behind InstallationUi, so that the same run serves the
// desktop and an unattended installation.
#pragma once

#include "installer/installation_ui.h"

enum class RunEnd {
  kCompleted,           // the completion message has been shown
  kWizardCancelled,     // nothing was written
  kCopyCancelled,       // what was copied so far stays; a new installation stays marked unfinished
  kGaveUpAtDiskPrompt,  // the program ends at once, windows and all
};

// Runs the installation. A run-time I/O error while the tree is prepared or
// a file is copied ends it where it happens and reaches the caller, who
// reports it.
RunEnd RunInstallation(InstallationUi& ui);

// The target tree before the copy: GATES\FILES, the mark of a new
// installation in progress (unfinished_installation.h), and for a new
// installation or an update the databases that are missing and an empty
// QEL3.INI where there is none, so that a QEL3.INI of the medium never
// replaces it; for an upgrade the old installation carried over (upgrade.h).
void PrepareTargetTree();
