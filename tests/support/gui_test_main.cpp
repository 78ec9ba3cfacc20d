// The main of every GUI test: the real widgets on Qt's offscreen platform,
// so that no display is needed and no window appears, under the one
// application object that the GUI programs have.
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/qt/qt_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plat::SetEnvironmentValue("QT_QPA_PLATFORM", "offscreen");
#ifdef QEL_TEST_FONT_DIR
  // Where the platform has no font configuration of the system's to ask
  // (Windows), it draws with the fonts of this directory.
  plat::SetEnvironmentValue("QT_QPA_FONTDIR", QEL_TEST_FONT_DIR);
#endif
  plat::GuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
