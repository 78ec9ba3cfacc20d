// The main of every GUI test: the real widgets on Qt's offscreen platform,
// so that no display is needed and no window appears, under the one
// application object that the GUI programs have.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/qt_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::GuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
