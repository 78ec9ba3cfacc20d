// The installation wizard through its real widgets on the offscreen
// platform: its pages, the checks of the Directory page, the picker buttons
// and the cancel question. Each page is saved as a picture.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "common/gemevar.h"
#include "common/group_record.h"
#include "common/gui/inpdir.h"
#include "installer/step.h"
#include "installer/step_state.h"
#include "platform/message_box.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"


using testing_support::DosTree;
using testing_support::SaveScreenshot;
using testing_support::ScriptedMessageBoxes;

namespace {

// Each test builds its own tree and form. Button clicks run synchronously, so the page's checks
// and scripted message boxes are over when click() returns, and the result can be read on the next
// line.
class Wizard : public ::testing::Test {
 protected:
  // The fixture's constructor body runs after its members are built. The form is up before a test
  // body starts, which the focus and isVisible() checks rely on.
  Wizard() { form.show(); }

  void Type(QLineEdit& field, const QString& text) {
    // insert() goes through the field's validator, which setText() would skip, so the field ends
    // up holding what typed text would leave. clear() first makes the result independent of the
    // default path.
    field.clear();
    field.insert(text);
  }
  void Next() { form.NextButton->click(); }
  void Back() { form.BackButton->click(); }
  // Caption and text are joined so that one comparison of vectors checks the number of boxes,
  // their order and their wording. The style is not part of it and is checked separately.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }
  // A v2.2x tree: GATES\GROUP.DB whose first group has the name given.
  void PutOldTree(const std::string& directory, const char* firstGroup) const {
    GroupRecord record;
    record.SetText(kGroupNameOffset, kGroupNameSize, firstGroup);
    // The string is built from a pointer and a length, so a zero byte inside the record does not
    // end it early.
    tree.Write(directory + "/GATES/GROUP.DB",
               std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size()));
  }

  // Members are built from the top down and destroyed in reverse. The tree and the scripted boxes
  // are therefore in place before the form's constructor runs, and remain until the form is gone.
  DosTree tree;
  ScriptedMessageBoxes boxes;
  testing_support::ScriptedUi uiSeams;
  TStepForm form;
};

// What the user does once the picker is up. The button's probe of the
// start directory looks at the window messages before the picker shows,
// so the user waits for it.
void WhenThePickerShows(const std::function<void(TInpDirectory&)>& user) {
  // This function returns before the picker exists, so the timer lives on the heap and frees
  // itself once it has found the picker. The user's actions are captured by value for the same
  // reason.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, user] {
    // The cast gives null both when no modal widget is up and when it is of another type; in
    // either case the timer tries again 5 ms later.
    auto* picker = qobject_cast<TInpDirectory*>(QApplication::activeModalWidget());
    if (picker == nullptr) return;
    poll->deleteLater();
    // Stopped before the user acts: the actions may run events, and a second timeout would then
    // carry them out again on the same picker.
    poll->stop();
    user(*picker);
  });
  poll->start();
}


}  // namespace

TEST_F(Wizard, ItsPagesAreAsDesignedAndFollowEachOther) {
  EXPECT_EQ(form.windowTitle(), "Installation Wizard");
  EXPECT_EQ(form.size(), QSize(439, 266));
  // Equal minimum and maximum sizes mean that the window cannot be resized.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  struct Control {
    const char* name;
    const char* text;
  } controls[] = {{"BackButton", "<<< &Back"}, {"NextButton", "&Next >>>"}, {"Cancel", "&Cancel"},
                  {"Button1", "---"},          {"Button2", "---"}};
  for (const Control& c : controls) {
    auto* button = form.findChild<QPushButton*>(c.name);
    // An assertion rather than an expectation, because the next line dereferences the button.
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text().toStdString(), c.text);
  }
  for (const char* page : {"Directory", "Register", "Finished"}) EXPECT_NE(form.findChild<QWidget*>(page), nullptr);
  EXPECT_TRUE(form.NextButton->isDefault());
  EXPECT_EQ(form.Edit1->text(), "C:\\QEL3");
  EXPECT_EQ(form.Edit2->text(), "C:\\QEL22");
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.Edit2->isEnabled());
  EXPECT_FALSE(form.BackButton->isEnabled());
  EXPECT_TRUE(form.NextButton->isEnabled());
  // Each page starts in its first field, the Finished page on Finish.
  EXPECT_EQ(form.focusWidget(), form.Edit1);
  EXPECT_EQ(form.Edit1->cursorPosition(), form.Edit1->text().size());
  EXPECT_FALSE(SaveScreenshot(form, "wizard_directory").empty());

  // Typed directories are upper case.
  Type(*form.Edit1, "c:\\gateway\\");
  EXPECT_EQ(form.Edit1->text(), "C:\\GATEWAY\\");
  Next();
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);
  EXPECT_EQ(Step1Rec.TargetDir, "C:\\GATEWAY");
  EXPECT_EQ(InstallDir, "C:\\GATEWAY");
  EXPECT_TRUE(form.BackButton->isEnabled());
  EXPECT_EQ(form.focusWidget(), form.Edit3);
  Type(*form.Edit3, "Example Ltd");
  Type(*form.Edit7, "postmaster@example.com");
  EXPECT_FALSE(SaveScreenshot(form, "wizard_register").empty());
  Next();
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kFinished);
  EXPECT_EQ(form.NextButton->text(), "&Finish");
  EXPECT_EQ(form.focusWidget(), form.NextButton);
  EXPECT_EQ(SiteContact[kCompany], "Example Ltd");
  EXPECT_EQ(SiteContact[kEmail], "postmaster@example.com");
  EXPECT_FALSE(SaveScreenshot(form, "wizard_finished").empty());
  Back();
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);
  EXPECT_EQ(form.Edit3->text(), "Example Ltd");
  Back();
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kDirectory);
  EXPECT_EQ(form.Edit1->text(), "C:\\GATEWAY");
  EXPECT_FALSE(form.BackButton->isEnabled());
  EXPECT_EQ(form.focusWidget(), form.Edit1);
  // From the Directory page the three clicks lead to Register, to Finished and out of the wizard;
  // the last one closes the form with kModalOk.
  Next();
  Next();
  Next();
  EXPECT_EQ(form.result(), plat::kModalOk);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Wizard, TheDirectoryPageRefusesWhatCannotBeInstalledInto) {
  // QEL.INI without a QEL3.INI beside it makes this target count as a v2.2x directory. With both
  // files present the wizard offers an update instead, as the next test shows.
  tree.Write("QEL22/QEL.INI", "");
  tree.Write("BOTH/QEL.INI", "");
  tree.Write("BOTH/QEL3.INI", "");
  // The two old trees differ in the name of their first group, and that alone decides: " No group"
  // is accepted as v2.2x, " Default Group" is taken for a later version.
  PutOldTree("OLD22", " No group");
  PutOldTree("NEWER", " Default Group");
  tree.MakeDir("EMPTY");
  struct Case {
    const char* what;
    const char* target;
    const char* old;  // null: the upgrade box stays clear
    const char* box;  // null: accepted, on to the Register page
  } cases[] = {
      {"no drive", "QEL3", nullptr, "Error: Directory path is not correct!"},
      {"a v2.2x directory", "C:\\QEL22", nullptr,
       "Error: You are not allowed to install QEL 3.1\rin the same directory as QEL v2.2x."},
      {"the old directory is the target", "C:\\NEW", "C:\\NEW\\",
       "Error: You are not allowed to install QEL Release 3\rin the same directory as QEL v2.2x."},
      {"an old directory without GROUP.DB", "C:\\NEW", "C:\\EMPTY", "Error: C:\\EMPTY is not a QEL v2.2x directory."},
      {"an old directory of a later version", "C:\\NEW", "C:\\NEWER",
       "Error: C:\\NEWER is not a QEL v2.2x directory."},
      {"the old directory as the target's and not v2.2x", "C:\\EMPTY", "C:\\EMPTY",
       "Error: You are not allowed to install QEL Release 3\rin the same directory as QEL v2.2x."},
      {"a v2.2x directory to carry over", "C:\\NEW", "C:\\OLD22", nullptr},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    Type(*form.Edit1, c.target);
    form.CheckBox1->setChecked(c.old != nullptr);
    // setChecked() emits no clicked() signal, so the handler is called by hand, after the box has
    // its new state. It is what enables or disables the old directory's field.
    form.CheckBox1Click();
    EXPECT_EQ(form.Edit2->isEnabled(), c.old != nullptr) << c.what;
    if (c.old != nullptr) Type(*form.Edit2, c.old);
    // No row needs the page reset: a refusal leaves the wizard on the Directory page, and the
    // accepted row goes back there itself.
    Next();
    if (c.box != nullptr) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.what;
      EXPECT_EQ(boxes.boxes[0].style, plat::MB_OK | plat::MB_ICONWARNING) << c.what;
      EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kDirectory) << c.what;
    } else {
      EXPECT_TRUE(boxes.boxes.empty()) << c.what;
      EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister) << c.what;
      EXPECT_TRUE(Step1Rec.Upgrade);
      EXPECT_EQ(Step1Rec.OldDir, "C:\\OLD22");
      Back();
    }
  }
  EXPECT_FALSE(tree.Exists("NEW"));  // the wizard writes nothing
}

TEST_F(Wizard, AnInstalledDirectoryLeadsStraightToFinishedAndBack) {
  tree.Write("QEL3/QEL3.INI", "");
  tree.Write("BOTH/QEL.INI", "");
  tree.Write("BOTH/QEL3.INI", "");
  tree.MakeDir("OTHER");
  for (const char* target : {"C:\\QEL3", "C:\\BOTH"}) {
    boxes.boxes.clear();
    Type(*form.Edit1, target);
    // The answer has to be given before Next, because the question is put and answered inside the
    // click.
    boxes.Answer(plat::IDCANCEL);
    Next();
    EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kDirectory) << target;
    boxes.Answer(plat::IDOK);
    Next();
    // The list is cleared for each target, so it holds the cancelled question at index 0 and the
    // confirmed one at index 1. The assertion guards the indexing below.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "Already Installed");
    EXPECT_EQ(boxes.boxes[1].text, std::string("QEL 3.x is already installed in this directory.\rOnly the files from "
                                               "the CD will be copied to ") + target);
    EXPECT_EQ(boxes.boxes[1].style, plat::MB_OKCANCEL | plat::MB_ICONINFORMATION | plat::MB_DEFBUTTON1);
    EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kFinished) << target;
    EXPECT_TRUE(UpdateOnly);
    // The Register page was skipped on the way forward, so one Back must lead past it to the
    // Directory page.
    Back();
    EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kDirectory) << target;
  }
  // Two targets, each asked about twice, make four beeps.
  EXPECT_EQ(uiSeams.beeps, 4);
  Type(*form.Edit1, "C:\\OTHER");
  Next();
  // UpdateOnly was true after the last target. Choosing a directory without an installation must
  // clear it, and the Register page comes back into the sequence.
  EXPECT_FALSE(UpdateOnly);
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);
  Next();
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kFinished);
}

TEST_F(Wizard, AnInstallationNeverCompletedIsCompletedAsANewOne) {
  tree.Write("QEL3/QEL3.INI", "");
  // QEL3.INI alone would bring up the question about an existing installation. With this mark
  // beside it, one notice appears instead and the run is treated as new.
  tree.Write("QEL3/INSTALL.$$$", "the mark of a run that never ended");
  Type(*form.Edit1, "C:\\QEL3");
  Next();
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Installation: The installation in C:\\QEL3 was not completed.\rIt will be completed now."});
  EXPECT_EQ(boxes.boxes[0].style, plat::MB_OK | plat::MB_ICONINFORMATION);
  EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);  // the site's details are asked for again
  EXPECT_FALSE(UpdateOnly);
}

TEST_F(Wizard, ADirectoryThatLeavesNoRoomForTheGatewayIsRefused) {
  const QString target = "C:\\" + QString(188, 'Q');  // 191 characters
  // With extra 0 the path has 3 + 188 = 191 characters and is accepted; with extra 1 it has 192
  // and is refused. The letter is upper case already, so the text in the message matches what was
  // typed.
  for (const int extra : {0, 1}) {
    boxes.boxes.clear();
    Type(*form.Edit1, target + QString(extra, 'Q'));
    Next();
    if (extra == 0) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);
      // Returns to the Directory page, where the second round expects to type.
      Back();
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Directory path is too long (191 characters at most): " +
                                                  (target + "Q").toStdString()});
      EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kDirectory);
    }
  }
}

TEST_F(Wizard, TheRegisterPageKeepsAHundredCharacters) {
  Next();
  ASSERT_EQ(form.CurrentPage(), TStepForm::Page::kRegister);
  const QString longText(150, 'x');
  for (QLineEdit* field : {form.Edit3, form.Edit4, form.Edit5, form.Edit6, form.Edit7}) Type(*field, longText);
  // Type() clears the field first, so these digits replace the letters. Edit5 feeds kTelephone,
  // which is why that entry is expected to hold a different character from the rest.
  Type(*form.Edit5, QString(100, '1'));
  Next();
  // Of the 150 letters typed into each of the other fields, 100 are kept. The telephone number,
  // exactly 100 digits long, must come through whole.
  for (int field = kCompany; field < kSiteContactFields; ++field)
    EXPECT_EQ(SiteContact[field].str(), std::string(100, field == kTelephone ? '1' : 'x')) << field;
}

TEST_F(Wizard, TooLittleFreeSpaceIsAWarningAndNoMore) {
  // The limit is 20,000,000 bytes: one byte less warns, the exact amount does not. A reported free
  // space of 0 gives no warning either.
  struct Case {
    std::uint64_t free;
    bool warned;
  } cases[] = {{19'999'999, true}, {20'000'000, false}, {0, false}};
  for (const Case& c : cases) {
    const testing_support::ScopedFreeSpace space(c.free);
    boxes.boxes.clear();
    Next();
    EXPECT_EQ(Boxes(), c.warned ? std::vector<std::string>{"Warning!!!: Not enough disk space!"}
                                : std::vector<std::string>{})
        << c.free;
    // The page changes in the warned case as well, so the box informs without holding the user
    // back.
    EXPECT_EQ(form.CurrentPage(), TStepForm::Page::kRegister) << c.free;
    Back();
  }
}

TEST_F(Wizard, ThePickerButtonsFillTheirFields) {
  tree.MakeDir("GATEWAY");
  tree.MakeDir("QEL3");
  tree.MakeDir("OLD");
  // Pointers to members let one loop drive both button and field pairs; form.*c.button picks the
  // widget of this form.
  struct Case {
    const char* what;
    QPushButton* TStepForm::*button;
    QLineEdit* TStepForm::*field;
    const char* start;   // in the field
    const char* shown;   // where the picker opens
    const char* chosen;  // where the user goes
    const char* title;
    const char* result;
  } cases[] = {
      {"a directory gets QEL3 below it", &TStepForm::Button1, &TStepForm::Edit1, "C:\\QEL3", "C:\\QEL3", "C:\\GATEWAY",
       "Select QEL 3.1 Directory", "C:\\GATEWAY\\QEL3"},
      {"a QEL3 directory stays", &TStepForm::Button1, &TStepForm::Edit1, "C:\\GATEWAY\\QEL3", "C:\\GATEWAY",
       "C:\\QEL3", "Select QEL 3.1 Directory", "C:\\QEL3"},
      {"the root gets QEL3 below it", &TStepForm::Button1, &TStepForm::Edit1, "C:", "C:\\", "C:\\",
       "Select QEL 3.1 Directory", "C:\\QEL3"},
      {"the old directory as chosen", &TStepForm::Button2, &TStepForm::Edit2, "C:\\QEL22", "C:\\", "C:\\OLD",
       "Select QEL22 Directory", "C:\\OLD"},
  };
  // The row for the old directory uses Button2 and Edit2, which belong to the upgrade choice, so
  // that choice is switched on first.
  form.CheckBox1->setChecked(true);
  form.CheckBox1Click();
  for (const Case& c : cases) {
    Type(*(form.*c.field), c.start);
    std::string title, shown;
    // Arranged before the click, since click() returns when the picker has closed. That also keeps
    // the locals captured by reference alive for as long as the user's actions need them.
    WhenThePickerShows([&](TInpDirectory& picker) {
      title = picker.windowTitle().toStdString();
      // Read before SetDirectory() changes it. For a start of C:\GATEWAY\QEL3, which does not
      // exist, the picker must open at C:\GATEWAY, the part that does.
      shown = picker.DirectoryListBox1->Directory().str();
      picker.DirectoryListBox1->SetDirectory(c.chosen);
      picker.OK->click();
    });
    (form.*c.button)->click();
    EXPECT_EQ(title, c.title) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_EQ((form.*c.field)->text().toStdString(), c.result) << c.what;
  }
}

TEST_F(Wizard, CancelAsksFirst) {
  boxes.Answer(plat::IDNO);
  form.Cancel->click();
  ASSERT_EQ(Boxes(), std::vector<std::string>{"QEL Installation: Cancel Installation?"});
  EXPECT_EQ(boxes.boxes[0].style, plat::MB_YESNO | plat::MB_ICONQUESTION);
  EXPECT_TRUE(form.isVisible());
  boxes.Answer(plat::IDYES);
  // The Escape key has to reach the same confirmation as the Cancel button. With Yes scripted, the
  // form closes with kModalCancel.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), plat::kModalCancel);
}

TEST(WizardPlace, MovesThirtyPixelsDownWhenItFirstBecomesActive) {
  TStepForm fresh;
  fresh.move(100, 100);
  // The form is not shown here, so the handler runs just when called: the first call moves the top
  // from 100 to 130, the second leaves it there.
  fresh.FormActivate();
  EXPECT_EQ(fresh.pos(), QPoint(100, 130));
  fresh.FormActivate();  // after the picker, say
  EXPECT_EQ(fresh.pos(), QPoint(100, 130));
}
