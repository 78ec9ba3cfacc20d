// Message boxes on the desktop for the Windows programs: a backend of the
// layer's ShowMessageBox that shows a Qt message box. This header holds no
// Qt type, so that the programs' own code never includes Qt.
#pragma once

#include <string>

#include "platform/message_box.h"

namespace plat {

// The platforms Qt is asked to try (its -platform list): QT_QPA_PLATFORM or
// the host's desktops, ending with one that needs no desktop ("minimal";
// "offscreen" on Windows, which ships no other): when no desktop can be
// reached, Qt then comes up without one instead of ending the program.
std::string QtPlatformList();

// The Qt boxes when Qt reaches a desktop, creating the application object
// when the program has none yet; null when Qt came up without one.
MessageBoxBackend* DesktopMessageBoxes();

// Installs the Qt backend when a display is available and Qt can reach it,
// creating the application object when the program has none yet. Returns
// whether boxes now go to the desktop; when not, they keep going to standard
// error, so that a program never waits on a box that nobody can see.
// Unattended mode still wins inside ShowMessageBox.
bool UseQtMessageBoxesIfDisplay();

}  // namespace plat
