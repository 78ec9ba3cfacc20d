/*
 * Checks how Win32 message-box styles, texts and answers carry over to Qt boxes. Boxes are first
 * inspected without being shown, then shown through the backend and answered by a click queued
 * beforehand. The tests share one offscreen application object, which App() creates on its first
 * call and which has to exist before a widget is built. The last test changes environment
 * variables, which belong to the whole process, and then checks that a running offscreen
 * application outweighs them.
 */
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/qt_message_box_backend.h"
#include "platform/message_box.h"
#include "platform/qt/qt_message_boxes.h"

namespace {

// Qt's offscreen platform: the boxes are real widgets, and nobody has to look.
QApplication& App() {
  // QApplication keeps references to argc and argv, so they are static and live as long as it
  // does. The -platform argument also takes precedence over QT_QPA_PLATFORM, which the last test
  // may have set before the application is created.
  static int argc = 3;
  static char program[] = "qt_message_box_test", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {program, option, platform, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Null removes the variable, while an empty string leaves it set but empty; the availability table
// needs both cases.
void SetEnv(const char* name, const char* value) {
  if (value == nullptr) ::unsetenv(name);
  else ::setenv(name, value, 1);
}

}  // namespace

TEST(QtMessageBox, IsBuiltFromTheWin32Style) {
  App();
  struct Case {
    std::uint32_t style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    bool onTop;
  } cases[] = {
      {plat::MB_OK | plat::MB_ICONHAND | plat::MB_SYSTEMMODAL, QMessageBox::Critical, QMessageBox::Ok,
       QMessageBox::Ok, true},
      {plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false},
      {plat::MB_YESNOCANCEL | plat::MB_ICONEXCLAMATION | plat::MB_DEFBUTTON3, QMessageBox::Warning,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, false},
      {plat::MB_OKCANCEL | plat::MB_ICONINFORMATION | plat::MB_DEFBUTTON3, QMessageBox::Information,
       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, false},  // no third button: the first
      {2, QMessageBox::NoIcon, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort,
       false},
      {5 | plat::MB_DEFBUTTON2, QMessageBox::NoIcon, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel,
       false},
  };
  for (const Case& c : cases) {
    const auto box = plat::BuildQtMessageBox("text", "caption", c.style);
    EXPECT_EQ(box->icon(), c.icon) << c.style;
    EXPECT_EQ(box->standardButtons(), c.buttons) << c.style;
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << c.style;
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal) << c.style;
    EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop) << c.style;
  }
  // A short text under a long caption: the box is wide enough for the caption.
  const auto box = plat::BuildQtMessageBox("I/O error 2", "QELWSORT and a caption longer than its text", plat::MB_OK);
  EXPECT_GT(box->sizeHint().width(), box->fontMetrics().horizontalAdvance(box->windowTitle()));
}

TEST(QtMessageBox, TextsAreAnsiAndWindowsLineEndsAreLineBreaks) {
  App();
  // In Windows-1252 the bytes 0xC9, 0xE9 and 0x80 are É, é and the euro sign. The expected text
  // spells them in UTF-8, and CR LF has become a single LF.
  const auto box = plat::BuildQtMessageBox("\xC9t\xE9 \x80\r\nnext", "I/O error #5", plat::MB_OK);
  EXPECT_EQ(box->text(), QString::fromUtf8("\xC3\x89t\xC3\xA9 \xE2\x82\xAC\nnext"));
  EXPECT_EQ(box->windowTitle(), QString("I/O error #5"));
}

TEST(QtMessageBox, ShowGivesTheButtonPressed) {
  App();
  struct Case {
    std::uint32_t style;
    int result;
  } cases[] = {
      {plat::MB_OK, plat::IDOK},
      {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO},
      {plat::MB_YESNOCANCEL, plat::IDYES},
      {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL},
  };
  plat::QtMessageBoxBackend backend;
  for (const Case& c : cases) {
    // Someone presses the default button as soon as the box is up.
    QTimer::singleShot(0, [] {
      // The zero timer fires only once an event loop runs, here the one inside Show, so it is
      // queued before that call blocks. The assertion leaves just this lambda when no modal box is
      // up.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box->defaultButton()->click();
    });
    EXPECT_EQ(backend.Show("text", "caption", c.style), c.result) << c.style;
  }
}

TEST(QtMessageBox, IsUsedOnlyWhereADesktopCanShowIt) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool available;
  } cases[] = {
      {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true},
      {":0", nullptr, "xcb", true},
      {nullptr, nullptr, nullptr, false},
      {"", "", nullptr, false},
      {":0", nullptr, "offscreen", false},
      {":0", "wayland-0", "minimal", false},
  };
  for (const Case& c : cases) {
    // Each case sets all three variables, so nothing carries over from the case before.
    SetEnv("DISPLAY", c.display);
    SetEnv("WAYLAND_DISPLAY", c.wayland);
    SetEnv("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(plat::DisplayAvailable(), c.available) << (c.display ? c.display : "-") << " "
                                                     << (c.platform ? c.platform : "-");
  }
  // A program whose application object runs without a desktop keeps its boxes on standard error.
  App();
  // The environment now points to a desktop, so the refusal has to come from the offscreen
  // application that is already running.
  SetEnv("DISPLAY", ":0");
  SetEnv("QT_QPA_PLATFORM", nullptr);
  EXPECT_FALSE(plat::UseQtMessageBoxesIfDisplay());
}
