/*
 * Runs the Qt side of the platform layer against a live application object: pump, cursor, help
 * viewer, top-level error handler, message boxes and text conversion. The tests share that one
 * object, so a title or help file set in one test is still there in the next. Message boxes are
 * either answered by a script or shown as real Qt boxes. A real box blocks its caller in a nested
 * event loop, so whatever is to press its button must be queued before the box opens.
 */
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include "common/time_helpers.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_message_box_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/ui_services.h"
#include "tests/support/await_lines.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"

using plat::GuiApplication;
using testing_support::AwaitLines;
using testing_support::DosTree;
using testing_support::ScopedEnv;
using testing_support::ScriptedMessageBoxes;

namespace {

// The pointer is not checked here; the first test asserts that the application object exists.
GuiApplication& App() { return *GuiApplication::Instance(); }

// What a person sees of the next box and the button they press: the
// default one, unless told otherwise.
struct SeenBox {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  // Stays false when no box was found, which tells that case from a box with empty texts.
  bool shown = false;
};
// With a picture name, the box is saved as a picture too.
void WhenABoxShows(SeenBox& seen, QMessageBox::StandardButton press = QMessageBox::NoButton,
                   const char* picture = nullptr) {
  // The timer fires inside the nested event loop of the box, so this is called before the box
  // opens. The caller's SeenBox is held by reference and must outlive the timer; the other two are
  // copied, since this function has returned by then.
  QTimer::singleShot(0, [&seen, press, picture] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // Everything is copied before the click, because the click ends the box.
    seen = SeenBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), true};
    if (picture != nullptr) {
      EXPECT_FALSE(testing_support::SaveScreenshot(*box, picture).empty());
    }
    (press == QMessageBox::NoButton ? box->defaultButton() : box->button(press))->click();
  });
}

// The Qt boxes themselves, as on a desktop (the offscreen platform has none
// for the application object to find).
class QtBoxes {
 public:
  QtBoxes() { plat::SetMessageBoxBackend(&backend_); }
  // The pointer is taken back before backend_ is destroyed, since members go after the
  // destructor's body has run.
  ~QtBoxes() { plat::SetMessageBoxBackend(nullptr); }

 private:
  plat::QtMessageBoxBackend backend_;
};

}  // namespace

TEST(QtBackend, TheApplicationPutsTheQtPumpAndUiInPlace) {
  ASSERT_NE(GuiApplication::Instance(), nullptr);
  // The cast gives null for any other kind of pump, so this checks the type in place and not just
  // that there is one.
  EXPECT_NE(dynamic_cast<plat::QtPump*>(&plat::GetPump()), nullptr);
  EXPECT_NE(dynamic_cast<plat::QtUi*>(&plat::GetUi()), nullptr);
}

TEST(QtBackend, ThePumpDispatchesPendingEvents) {
  int ran = 0;
  // A timer and a queued call reach the event loop by different ways; the wait below must serve
  // both before ran gets to 2.
  QTimer::singleShot(0, [&] { ++ran; });
  QMetaObject::invokeMethod(&App(), [&] { ++ran; }, Qt::QueuedConnection);
  while (ran < 2) plat::WaitForMessageOrTimeout(plat::kPollIntervalMs);
  EXPECT_EQ(ran, 2);

  QMetaObject::invokeMethod(&App(), [&] { ++ran; }, Qt::QueuedConnection);
  // A single call must run what is already queued, without a loop around it.
  plat::DispatchAllMessages();
  EXPECT_EQ(ran, 3);
  QMetaObject::invokeMethod(&App(), [&] { ++ran; }, Qt::QueuedConnection);
  // One dispatch may be spent on some other event, so several are allowed. The limit of 100 lets
  // the test fail instead of spinning for good.
  for (int i = 0; i < 100 && ran < 4; ++i) plat::DispatchOneMessage();
  EXPECT_EQ(ran, 4);
}

TEST(QtBackend, HandlersRunNestedInsideAWait) {
  // A timer of the window fires while the program waits on the clock.
  std::vector<int> fired;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { fired.push_back(static_cast<int>(fired.size())); });
  timer.start(100);
  WaitSeconds(1);
  timer.stop();
  // About ten timeouts fit into the second at 100 ms each; asking for three leaves room for a slow
  // machine.
  EXPECT_GE(fired.size(), 3u);
}

TEST(QtBackend, TheBusyCursorIsOneSettingNotAStack) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  plat::SetBusyCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  plat::SetBusyCursor(true);
  // Two settings are undone by one reset. Qt itself stacks override cursors, so passing each call
  // straight on would leave one in place here.
  plat::SetBusyCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A reset with nothing set must change nothing.
  plat::SetBusyCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  plat::Beep();  // the offscreen platform has no bell; the call must just return
}

TEST(QtBackend, TheHelpFileOpensInTheViewerAtItsContext) {
  DosTree tree;
  tree.Write("QEL3/QEL3.HLP", "help");
  tree.Write("QEL3/HELP/INDEX.HTM", "contents");
  tree.Write("QEL3/HELP/382.HTM", "topic");
  // The script writes its arguments to a temporary file and then renames it, so that the log
  // appears under its name only when it is complete.
  tree.Write("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + tree.Host("viewer.tmp") + " && mv " +
                              tree.Host("viewer.tmp") + " " + tree.Host("viewer.log") + "\n");
  std::filesystem::permissions(tree.Host("viewer.sh"), std::filesystem::perms::owner_all);
  ScopedEnv viewer("QEL_HELP_VIEWER", tree.Host("viewer.sh").c_str());

  App().SetHelpFile("");
  EXPECT_FALSE(App().HelpContext(382));
  App().SetHelpFile("c:\\qel3\\qel3.hlp");
  EXPECT_EQ(App().HelpFile(), "c:\\qel3\\qel3.hlp");
  ASSERT_TRUE(App().HelpContext(382));
  // Context 382 leads to 382.HTM in the HELP directory beside the help file. The viewer gets the
  // host spelling, although the help file was named in lower case.
  EXPECT_EQ(AwaitLines(tree.Host("viewer.log")), std::vector<std::string>{tree.Host("QEL3/HELP/382.HTM")});
  // Clears the setting for the tests that follow, as the application object is shared.
  App().SetHelpFile("");
}

TEST(QtBackend, TheTopLevelHandlerShowsARunTimeIoErrorAndTheProgramGoesOn) {
  ScriptedMessageBoxes boxes;
  App().SetTitle("Installation");
  EXPECT_EQ(App().Title(), "Installation");
  bool after = false;
  const int status = App().Run([&] {
    // The error is thrown from a timer, so it comes up while the loop runs and not while the forms
    // are created.
    QTimer::singleShot(0, [] { plat::ThrowIoError(101, "Write C:\\QEL3\\QEL3.INI"); });
    // This later timer can only set its flag if the loop outlived the error. It also ends the
    // loop, with the status that Run returns.
    QTimer::singleShot(20, [&] {
      after = true;
      App().Terminate(3);
    });
  });
  EXPECT_TRUE(after);
  EXPECT_EQ(status, 3);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "I/O error 101");
  EXPECT_EQ(boxes.boxes[0].caption, "Installation");
  EXPECT_EQ(boxes.boxes[0].style, plat::MB_OK | plat::MB_ICONHAND);
}

TEST(QtBackend, RunEndsWithoutALoopWhenTheFormsEndTheProgram) {
  ScriptedMessageBoxes boxes;
  App().SetTitle("SETUP");
  // Terminate(2) gives status 2 and no box; an I/O error 5 that leaves createForms gives its own
  // code as the status, and one box.
  struct Case {
    std::function<void()> createForms;
    int status;
    std::size_t boxes;
  } cases[] = {
      {[] { App().Terminate(2); }, 2, 0},
      {[] { plat::ThrowIoError(5, "Open"); }, 5, 1},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    // A loop that did start would end only here, and the status would be 99.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(2000);
    EXPECT_EQ(App().Run(c.createForms), c.status);
    EXPECT_EQ(boxes.boxes.size(), c.boxes);
  }
  // The list is cleared in each round, so what is left is the box of the last case.
  EXPECT_EQ(boxes.boxes[0].text, "I/O error 5");
  EXPECT_EQ(boxes.boxes[0].caption, "SETUP");
}

TEST(QtBackend, TheHandlersBoxIsAQtBoxCaptionedWithTheTitle) {
  QtBoxes qt;
  App().SetTitle("Installation");
  SeenBox seen;
  App().Run([&] {
    QTimer::singleShot(0, [&] {
      // Must come before the throw: the handler's box opens after it and blocks until the button
      // is pressed.
      WhenABoxShows(seen, QMessageBox::NoButton, "io_error_box");
      plat::ThrowIoError(101, "Write C:\\QEL3\\QEL3.INI");
    });
    QTimer::singleShot(20, [] { App().Terminate(0); });
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.caption, "Installation");
  EXPECT_EQ(seen.text, "I/O error 101");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST(QtBackend, BoxesTakeTheButtonPressedAndCutTheirTextsAt255) {
  QtBoxes qt;
  SeenBox seen;
  // Yes is pressed although the style makes the second button, No, the default. An answer of IDYES
  // therefore comes from the press.
  WhenABoxShows(seen, QMessageBox::Yes, "question_box_cut_at_255");
  EXPECT_EQ(plat::ShowMessageBox(std::string(300, 't'), std::string(300, 'c'),
                                 plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2),
            plat::IDYES);
  ASSERT_TRUE(seen.shown);
  // Both texts go in with 300 characters and are shown with 255, the length a short string can
  // hold.
  EXPECT_EQ(seen.text.size(), 255);
  EXPECT_EQ(seen.caption.size(), 255);
  EXPECT_EQ(seen.icon, QMessageBox::Question);
}

TEST(QtBackend, UnattendedBoxesGoToStandardErrorWithTheirDefaultButton) {
  QtBoxes qt;
  ScopedEnv unattended("QEL_UNATTENDED", "1");
  struct Case {
    std::uint32_t style;
    int answer;
  } cases[] = {
      {plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2, plat::IDNO},
      {plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION, plat::IDOK},
      {plat::MB_OK | plat::MB_ICONHAND | plat::MB_SYSTEMMODAL, plat::IDOK},
  };
  for (const Case& c : cases) {
    // Were a box to come up, this would see it and let the test go on.
    SeenBox seen;
    WhenABoxShows(seen);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(plat::ShowMessageBox("Cancel the installation?", "Cancel Installation?", c.style), c.answer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cancel Installation?: Cancel the installation?\n");
    // Runs the timer set above while seen still exists. It finds no box and leaves shown false;
    // left pending, it would later write to a variable that is gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen.shown) << c.style;
  }
}

TEST(QtBackend, TypedTextComesBackInTheAnsiCodePage) {
  struct Case {
    const char* typed;  // UTF-8
    // In this page ü is the byte FC and € is the byte 80, so each takes one byte where UTF-8 needs
    // two or three.
    const char* ansi;   // code page 1252
  } cases[] = {
      {"C:\\QEL3\\QEL32.EXE", "C:\\QEL3\\QEL32.EXE"},
      {"C:\\Büro\\€", "C:\\B\xFC" "ro\\\x80"},
      {"C:\\\xE6\x97\xA5\\x", "C:\\?\\x"},  // a character the page has no code for
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::AnsiOfQtText(QString::fromUtf8(c.typed)), c.ansi) << c.typed;
    // U+65E5 is the character of the third case. It became a question mark on the way out, so the
    // way back cannot restore it; the other texts return unchanged.
    EXPECT_EQ(plat::QtTextOfAnsi(c.ansi), QString::fromUtf8(c.typed).replace(QChar(0x65E5), '?')) << c.typed;
  }
}
