// The installer's windows through their real widgets on the offscreen
// platform: the main window with its feature texts, the copy window, the
// disk prompt, and whole runs driven as a user drives them. Each window is
// saved as a picture.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "installer/feature_texts.h"
#include "installer/inpdlg2.h"
#include "installer/main.h"
#include "installer/setupvar.h"
#include "installer/step.h"
#include "platform/message_pump.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_forms.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/disk_fault.h"
#include "tests/support/screenshot.h"

using installer_test::BoxTexts;
using installer_test::InstallerTest;
using testing_support::SaveScreenshot;

namespace {

const std::string kCompleted = "Installation: The installation has now been completed!";

// What a user does while a program runs: each step once, as soon as what it
// waits for is on the screen.
class User {
 public:
  // The timer ticks only while an event loop runs, and the loop of a modal dialog is one. That is
  // how a step can work a dialog while the code that opened it is still waiting for it to close.
  User() {
    poll_.setInterval(2);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      // One tick can run several steps, in the order they were added. A step that is not ready
      // does not hold up those behind it.
      for (Step& step : steps_)
        if (!step.done && step.ready()) {
          // Marked before the action, so that a tick arriving while the action still runs cannot
          // start it a second time.
          step.done = true;
          step.act();
        }
    });
    poll_.start();
  }
  // Steps are to be added outside of actions: an action that called this would grow the vector
  // while the timer's loop is going through it.
  void When(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act), false});
  }
  // To be checked after a run. A step whose window never appeared would otherwise go unnoticed,
  // together with the expectations inside it.
  bool AllDone() const {
    for (const Step& step : steps_)
      if (!step.done) return false;
    return true;
  }

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
    bool done;
  };
  // Declared before the timer and so destroyed after it: no tick can find the steps gone.
  std::vector<Step> steps_;
  QTimer poll_;
};

template <typename Form>
Form* Showing() {
  // Null when no dialog is open and also when the open one is of another type, so the result
  // serves as a step's condition. An action may dereference it because its condition was true just
  // before.
  return qobject_cast<Form*>(QApplication::activeModalWidget());
}

// The fixture for tests with real windows. A test first queues what the user will do, then calls
// RunInstaller, which blocks until the program ends, and then checks files, boxes and windows. The
// main window belongs to the fixture and outlives the run, so a test can still ask it for its copy
// window afterwards.
class Forms : public InstallerTest {
 protected:
  // The message boxes that carry the program's title are expected as "Installation: ..." in the
  // tests below.
  Forms() { plat::GuiApplication::Instance()->SetTitle("Installation"); }

  // Runs the installer's main window until the program ends; its exit status.
  int RunInstaller() {
    return plat::GuiApplication::Instance()->Run([this] {
      // The window is made inside the run, so main is null before that, and a step that uses it
      // has to wait for something the run brings about.
      main = std::make_unique<TInstallation>();
      main->show();
    });
  }
  // The user goes through the wizard into C:\QEL3.
  void FinishTheWizard() {
    user.When([] { return Showing<TStepForm>() != nullptr; },
              [] {
                // One action takes the wizard through all its pages: the directory, then the
                // company, then a last click that needs no entry. The company ends up in QEL3.INI,
                // where the fields left alone appear as empty values.
                TStepForm& wizard = *Showing<TStepForm>();
                wizard.Edit1->setText("C:\\QEL3");
                wizard.NextButton->click();
                wizard.Edit3->setText("Example Ltd");
                wizard.NextButton->click();
                wizard.NextButton->click();
              });
  }

  User user;
  std::unique_ptr<TInstallation> main;
};

}  // namespace

TEST_F(Forms, TheMainWindowShowsTheFeaturesOfEachDisk) {
  TInstallation window;
  window.show();
  window.Timer1->stop();  // no run here
  EXPECT_EQ(window.windowTitle(), "QEL Gateway Installation");
  EXPECT_EQ(window.frameGeometry().size(), QSize(640, 480));
  EXPECT_EQ(window.Backdrop1->geometry(), window.rect());
  EXPECT_EQ(window.Title->text(), "QEL Gateway Installation");
  EXPECT_EQ(window.Title->pos(), QPoint(15, 7));
  EXPECT_EQ(window.TitleShadow->pos(), QPoint(19, 10));
  EXPECT_TRUE(window.Title->font().bold());
  EXPECT_EQ(window.Title->font().pixelSize(), 27);

  // Each text: a title line ending in ":", then one to four lines of "- ".
  for (int disk = 1; disk <= 7; ++disk) {
    const std::string text = FeatureTextOfDisk(disk).str();
    // Every line ends in a carriage return, the last one too. The loop below relies on it, since
    // it would drop text that follows the last return.
    ASSERT_EQ(text.back(), '\r') << disk;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\r', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    EXPECT_TRUE(lines.front().ends_with(":")) << disk;
    EXPECT_GE(lines.size(), 2u) << disk;
    // A title and at most four lines keep each text within the slots of the main window.
    EXPECT_LE(lines.size(), 5u) << disk;
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with("- ")) << disk;
  }
  EXPECT_EQ(FeatureTextOfDisk(1), FeatureTextOfDisk(2));
  EXPECT_EQ(FeatureTextOfDisk(5), FeatureTextOfDisk(6));
  EXPECT_NE(FeatureTextOfDisk(6), FeatureTextOfDisk(7));

  // Five lines in a row, the second without a dash, to show that the slots are filled by position
  // and not by what a line looks like.
  window.ShowFeatureText("Title:\rOne\r- two\r- three\r- four\r");
  const QPoint slotsAt[] = {{12, 110}, {12, 139}, {12, 159}, {11, 178}, {11, 198}, {11, 217}};
  const char* texts[] = {"Title:", "One", "- two", "- three", "- four"};
  for (int i = 0; i < TInstallation::kFeatureSlots; ++i) {
    const bool used = i < 5;
    EXPECT_EQ(window.Labels[i]->isVisible(), used) << i;
    EXPECT_EQ(window.Shadows[i]->isVisible(), used) << i;
    // The list of texts has five entries, so a slot beyond them must not reach the comparisons.
    if (!used) continue;
    EXPECT_EQ(window.Labels[i]->text().toStdString(), texts[i]);
    EXPECT_EQ(window.Shadows[i]->text().toStdString(), texts[i]);
    EXPECT_EQ(window.Labels[i]->pos(), slotsAt[i]);
    EXPECT_EQ(window.Shadows[i]->pos(), slotsAt[i] + QPoint(2, 2));
    EXPECT_EQ(window.Labels[i]->font().pixelSize(), 19);
  }
  // The shorter text comes after the longer one on purpose: slots 2 to 4 were in use and have to
  // be hidden again.
  window.ShowFeatureText("Short:\r- a line\r");
  EXPECT_TRUE(window.Labels[1]->isVisible());
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(window.Labels[i]->isVisible()) << i;

  window.ShowDiskFeatures(1);
  EXPECT_FALSE(SaveScreenshot(window, "installer_main_window").empty());
}

TEST_F(Forms, TheCopyWindowStandsInTheCornerAndAsksBeforeItCancels) {
  TInstallation window;
  window.show();
  window.Timer1->stop();
  TCopyFiles copy(&window);
  EXPECT_EQ(copy.windowTitle(), "Copying Files");
  EXPECT_EQ(copy.size(), QSize(360, 115));
  EXPECT_TRUE(copy.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(copy.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // 10 pixels inside the main window's lower right corner, both frames counted, before the
  // copy window is framed and after.
  const QRect mainFrame = window.frameGeometry();
  EXPECT_EQ(mainFrame.size(), QSize(640, 480));
  // Measured while the window is not shown yet, so its frame has to be reckoned in. The same
  // corner is checked again after show(), which must not move it.
  EXPECT_EQ(plat::OuterGeometry(copy).bottomRight(), mainFrame.bottomRight() - QPoint(10, 10));
  EXPECT_EQ(copy.Label3->text(), "-");
  EXPECT_EQ(copy.Label4->text(), "-");
  EXPECT_EQ(copy.Gauge1->size(), QSize(291, 18));
  EXPECT_TRUE(copy.Cancel->isDefault());

  copy.ShowFiles("D:\\DISK2\\QELSORT.EXE", "C:\\QEL3\\QELSORT.EXE");
  copy.Gauge1->SetMaxValue(1000);
  copy.Gauge1->SetProgress(350);
  copy.Gauge2->SetMaxValue(8);
  copy.Gauge2->SetProgress(5);
  // 5 and 20 would make 25, but the range ends at 8. The value is then set to 2 for the picture.
  copy.Gauge2->AddProgress(20);  // a gauge stays inside its range
  EXPECT_EQ(copy.Gauge2->Progress(), 8);
  copy.Gauge2->SetProgress(2);
  copy.show();
  EXPECT_EQ(copy.frameGeometry().bottomRight(), mainFrame.bottomRight() - QPoint(10, 10));
  EXPECT_EQ(copy.Label3->text(), "D:\\DISK2\\QELSORT.EXE");
  EXPECT_FALSE(SaveScreenshot(copy, "copy_window").empty());
  // On the screen, the labels show the files in hand whenever the window looks at its messages.
  copy.ShowFiles("D:\\DISK2\\A.TXT", "C:\\QEL3\\A.TXT");
  // Two calls without a look at the messages between them: the labels need to show only the later
  // pair.
  copy.ShowFiles("D:\\DISK2\\B.TXT", "C:\\QEL3\\B.TXT");
  plat::DispatchAllMessages();
  EXPECT_EQ(copy.Label3->text(), "D:\\DISK2\\B.TXT");
  EXPECT_EQ(copy.Label4->text(), "C:\\QEL3\\B.TXT");

  struct Case {
    int answer;
    bool cancelled;
  } cases[] = {{plat::IDNO, false}, {plat::IDYES, true}};
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so both answers must write the flag. No has to
    // clear it and not just leave it alone.
    CancelRequested = !c.cancelled;
    boxes.Answer(c.answer);
    QTest::keyClick(&copy, Qt::Key_Escape);  // the Cancel button's key
    EXPECT_EQ(CancelRequested, c.cancelled);
  }
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>(2, "Installation: Cancel Installation?"));
  EXPECT_EQ(boxes.boxes[0].style, plat::MB_YESNO | plat::MB_ICONQUESTION);
  EXPECT_EQ(uiSeams.beeps, 2);
  copy.close();
  EXPECT_TRUE(copy.isVisible());  // it has no close box; the run releases it
}

TEST_F(Forms, TheDiskPromptTakesAPath) {
  TInputDlg dialog;
  dialog.Title = "Insert Disk";
  dialog.Caption = "Insert QEL Disk 5 in drive:";
  dialog.Text = "A:";
  // The step has to be queued before Execute, which does not return until the dialog is closed.
  user.When([] { return Showing<TInputDlg2>() != nullptr; },
            [] {
              TInputDlg2& form = *Showing<TInputDlg2>();
              EXPECT_EQ(form.windowTitle(), "Insert Disk");
              EXPECT_EQ(form.Label1->text(), "Insert QEL Disk 5 in drive:");
              EXPECT_EQ(form.Edit1->text(), "A:");
              EXPECT_EQ(form.size(), QSize(302, 94));
              EXPECT_EQ(form.Edit1->width(), 286);
              EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
              EXPECT_TRUE(form.OK->isDefault());
              EXPECT_FALSE(SaveScreenshot(form, "disk_prompt").empty());
              form.Edit1->setText("B:\\");
              form.OK->click();
            });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Text, "B:\\");
  // Queued only now, because both steps wait for the same kind of dialog. Added together, they
  // would both have acted on the first one.
  user.When([] { return Showing<TInputDlg2>() != nullptr; },
            [] {
              Showing<TInputDlg2>()->Edit1->setText("C:\\");
              Showing<TInputDlg2>()->Cancel->click();
            });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Text, "B:\\");
}

TEST_F(Forms, AWholeInstallationThroughTheWindows) {
  PutDiskDirectories();
  PutOnMedium("DISK1/SETUP.EXE", "setup");
  PutOnMedium("DISK6/LAUNCH.EXE", "launcher");
  StartFrom("D:\\DISK1");
  FinishTheWizard();
  EXPECT_EQ(RunInstaller(), 0);
  EXPECT_TRUE(user.AllDone());
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{kCompleted});
  // The whole file is compared, with its line ends and the order of its keys.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[RegInfo]\r\nEmail=\r\nCompany=Example Ltd\r\nContact=\r\nTel=\r\nFax=\r\n");
  // On Windows the shortcut goes to the system's Start menu, on the drive C:
  // that the tree's drive map stands in for: the medium's tests see it there.
#ifndef _WIN32
  EXPECT_TRUE(tree.Exists("share/applications/QEL/QEL StartDeck.desktop"));
#endif
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(tree.Exists("QEL3/FILE" + std::to_string(n) + ".DAT")) << n;
  EXPECT_TRUE(tree.Exists("QEL3/GATES/GROUP.DB"));
  // A completed run gives up its copy window, so the pointer is null again. The runs that end
  // early differ in this.
  EXPECT_EQ(main->CopyFiles(), nullptr);  // closed before the end
}

TEST_F(Forms, ACancelInTheCopyWindowEndsTheRunWithoutAWord) {
  PutDiskDirectories();
  PutOnMedium("DISK1/BIG.DAT", std::string(8 << 20, 'b'));
  StartFrom("D:\\DISK1");
  // Slows the copy down, so that the user's timer gets its turn while BIG.DAT is still on its way.
  const testing_support::ScopedSlowMedium slow(std::chrono::milliseconds(2));
  FinishTheWizard();
  // Part-way through BIG.DAT, both gauges part-way.
  user.When([this] {
              // The copy window is there for only a part of the run, hence the test for null.
              // Before the gauge has a range, 0 > 0 is false and the step goes on waiting.
              const TCopyFiles* copy = main->CopyFiles();
              return copy != nullptr && copy->Gauge1->Progress() > copy->Gauge1->MaxValue() / 3;
            },
            [this] {
              EXPECT_FALSE(SaveScreenshot(*main, "installer_main_window_copying").empty());
              EXPECT_FALSE(SaveScreenshot(*main->CopyFiles(), "copy_window_copying").empty());
              // The answer has to be in place before the click, since the question comes up during
              // it.
              boxes.Answer(plat::IDYES);
              main->CopyFiles()->Cancel->click();
            });
  // A cancelled run ends with 1 and without the message of completion: the question is the only
  // box.
  EXPECT_EQ(RunInstaller(), 1);
  EXPECT_TRUE(user.AllDone());
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{"Installation: Cancel Installation?"});
  EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT"));
  EXPECT_FALSE(tree.Exists("QEL3/FILE7.DAT"));
  EXPECT_TRUE(tree.Exists("QEL3/QEL3.INI"));
}

TEST_F(Forms, GivingUpAtADiskPromptEndsTheProgramAtOnce) {
  PutOnMedium("A/DISK.1", "label");
  PutOnMedium("A/FIRST.DAT", "disk 1");
  StartFrom("D:\\A");
  FinishTheWizard();
  user.When([] { return Showing<TInputDlg2>() != nullptr; },
            [this] {
              TInputDlg2& prompt = *Showing<TInputDlg2>();
              EXPECT_EQ(prompt.Label1->text(), "Insert QEL Disk 2 in drive:");
              // The prompt offers the directory of the disk before it.
              EXPECT_EQ(prompt.Edit1->text(), "D:\\A");
              EXPECT_FALSE(SaveScreenshot(prompt, "disk_prompt_in_a_run").empty());
              boxes.Answer(plat::IDYES);
              prompt.Cancel->click();
            });
  EXPECT_EQ(RunInstaller(), 1);
  EXPECT_TRUE(user.AllDone());
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{"Error: Cancel Installation?"});
  // What came from disk 1 stays; giving up does not undo it.
  EXPECT_EQ(tree.Read("QEL3/FIRST.DAT"), "disk 1");
  EXPECT_NE(main->CopyFiles(), nullptr);  // not closed first
}

TEST_F(Forms, AFaultEndsTheRunAndTheWindowsStayUntilTheUserClosesThem) {
  // Labels 2 to 7 in one directory let the copy run without a prompt, so the wizard and the fault
  // are all that the user meets.
  for (int n = 2; n <= 7; ++n) PutOnMedium("ALL/DISK." + std::to_string(n), "label");
  PutOnMedium("ALL/BIG.DAT", std::string(3 << 20, 'b'));
  StartFrom("D:\\ALL");
  // The second host block of BIG.DAT breaks.
  const testing_support::ScopedSlowMedium breaking(std::chrono::milliseconds(2), 2);
  FinishTheWizard();
  // The recorded box is the sign that the fault has been reported. The windows must still be up
  // then, and the run goes on until the step closes the main one.
  user.When([this] { return !boxes.boxes.empty(); },
            [this] {
              EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{"Installation: I/O error 100"});
              EXPECT_EQ(boxes.boxes[0].style & plat::MB_ICONMASK, plat::MB_ICONHAND);
              ASSERT_NE(main->CopyFiles(), nullptr);
              EXPECT_TRUE(main->CopyFiles()->isVisible());
              EXPECT_TRUE(main->isVisible());
              main->close();
            });
  // The code of the fault, shown in the box as 100, is also the exit status, even though the user
  // closed the window in the ordinary way.
  EXPECT_EQ(RunInstaller(), 100);
  EXPECT_TRUE(user.AllDone());
  EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT"));
}
