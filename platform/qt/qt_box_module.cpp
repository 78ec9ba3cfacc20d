// The desktop's message boxes as a module of their own, for the programs
// without windows: they load Qt only when a box is to be shown.
#include "platform/qt/qt_message_boxes.h"

extern "C" __attribute__((visibility("default"))) plat::MessageBoxBackend* QelDesktopMessageBoxes() {
  return plat::DesktopMessageBoxes();
}
