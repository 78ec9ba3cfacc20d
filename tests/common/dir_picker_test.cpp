/*
 * Drives the directory picker through its real widgets while its modal loop runs. A test passes
 * Pick a start directory and a function that plays the user; Pick queues that function on a timer
 * and calls Execute, which blocks until the user's steps end the dialog. The result then holds
 * both the answer and the directory. DosTree supplies the drives and folders, and the scripted
 * helpers record the message boxes, cursors and help calls that the tests compare.
 */
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/gui/dir_dialog.h"
#include "common/gui/inpdir.h"
#include "platform/file_services.h"
#include "platform/message_box.h"
#include "platform/qt/qt_application.h"
#include "tests/support/dos_tree.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::SaveScreenshot;
using testing_support::ScriptedMessageBoxes;

namespace {

// What a person does while the picker is up, run as soon as it shows.
using User = std::function<void(TInpDirectory&)>;

// Each showing is saved as it first looks: inpdir_<test>_<n>.png.
void SavePicture(TInpDirectory& form) {
  // The statics carry the count from one showing to the next. It restarts at 1 when the test name
  // changes, so a test that calls Pick six times saves pictures _1 to _6.
  static std::string test;
  static int shown = 0;
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  shown = name == test ? shown + 1 : 1;
  test = name;
  EXPECT_FALSE(SaveScreenshot(form, "inpdir_" + name + "_" + std::to_string(shown)).empty());
}

// Must be called before Execute, because nothing after Execute runs until the dialog is closed.
// The zero timer fires only once an event loop is running, which here is the dialog's own.
void WhenThePickerShows(const User& user) {
  // The function is captured by value since this call returns before the timer fires. What the
  // function itself captures by reference stays alive, because Pick does not return while the
  // picker is up.
  QTimer::singleShot(0, [user] {
    auto* form = qobject_cast<TInpDirectory*>(QApplication::activeModalWidget());
    // A failed assertion leaves only this lambda and does not stop the test body.
    ASSERT_NE(form, nullptr) << "no picker is shown";
    SavePicture(*form);
    // QPointer turns null if the form is destroyed during the user's steps, so the check
    // afterwards does not touch a dead object.
    const QPointer<TInpDirectory> shown(form);
    user(*form);
    // A user who stopped half-way (a failed assertion) must not leave the test waiting.
    if (shown != nullptr && shown->isVisible()) {
      ADD_FAILURE() << "the picker is still up";
      // Rejecting ends the modal loop, so Execute returns and the remaining checks still run.
      shown->reject();
    }
  });
}

// Runs the picker through its component: the Execute result and the directory.
struct Outcome {
  bool ok;
  std::string directory;
};
// dialog.Directory is input and output at once: the start goes in, and the chosen folder is read
// back after Execute. It is returned even when ok is false, since the tests also check the folder
// after a cancel.
Outcome Pick(const char* start, const User& user, int helpContext = 0) {
  TDirDialog dialog;
  dialog.Directory = start;
  dialog.Title = "Select QEL 3.1 Directory";
  dialog.HelpContext = helpContext;
  WhenThePickerShows(user);
  const bool ok = dialog.Execute();
  return {ok, dialog.Directory.str()};
}

// Lets the queued work of the widgets (a folder opened by a double click) happen.
void Settle() { QCoreApplication::processEvents(); }

// Finds the first row with exactly this text at any depth, or null. Names should therefore be
// unique within the tree a test builds.
QTreeWidgetItem* Row(TDirectoryListBox& tree, const QString& text) {
  const QList<QTreeWidgetItem*> rows = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return rows.empty() ? nullptr : rows.front();
}

void DoubleClick(TDirectoryListBox& tree, const QString& text) {
  QTreeWidgetItem* row = Row(tree, text);
  ASSERT_NE(row, nullptr) << text.toStdString();
  // An item view receives its mouse events on the viewport, and visualItemRect answers in viewport
  // coordinates, so the two belong together.
  const QPoint at = tree.visualItemRect(row).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
  // Opening the folder is queued work, so the tree shows its new rows only after this. Row
  // pointers fetched earlier should be looked up again.
  Settle();
}

// The rows of the tree from the top, each indented by its depth.
std::vector<std::string> Rows(TDirectoryListBox& tree) {
  std::vector<std::string> rows;
  for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
    rows.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString());
  }
  return rows;
}

void ChooseDrive(TInpDirectory& form, char letter) {
  const int index = form.DriveComboBox1->findData(QChar(letter));
  ASSERT_GE(index, 0) << letter;
  // setCurrentIndex alone does not emit activated, which Qt reserves for a choice made by the
  // user. Without the emit below, a handler on that signal would not run.
  form.DriveComboBox1->setCurrentIndex(index);
  emit form.DriveComboBox1->activated(index);  // as the user's choice signals it
}

}  // namespace

TEST(DirectoryPicker, TheFormIsAsDesigned) {
  DosTree tree;
  tree.MakeDir("QEL3/GATES");
  tree.MakeDir("QEL3/SETUP");
  const Outcome outcome = Pick("C:\\QEL3", [](TInpDirectory& form) {
    EXPECT_EQ(form.windowTitle(), "Select QEL 3.1 Directory");
    EXPECT_EQ(form.size(), QSize(303, 232));
    // Equal minimum and maximum sizes mean that the user cannot resize the form.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.isModal());
    struct Control {
      const char* name;
      const char* text;
    } controls[] = {{"Label2", "Folders:"}, {"Label3", "Drives:"}, {"Label1", "C:\\QEL3"}};
    for (const Control& c : controls) {
      auto* label = form.findChild<QLabel*>(c.name);
      ASSERT_NE(label, nullptr) << c.name;
      EXPECT_EQ(label->text().toStdString(), c.text);
    }
    auto* ok = form.findChild<QPushButton*>("OK");
    auto* cancel = form.findChild<QPushButton*>("Cancel");
    ASSERT_TRUE(ok != nullptr && cancel != nullptr);
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), "&Cancel");
    auto* folders = form.findChild<TDirectoryListBox*>("DirectoryListBox1");
    auto* drives = form.findChild<TDriveComboBox*>("DriveComboBox1");
    ASSERT_TRUE(folders != nullptr && drives != nullptr);
    // The tree shows the path down to the start folder and then that folder's subfolders, already
    // opened without a click.
    EXPECT_EQ(Rows(*folders), (std::vector<std::string>{"C:\\", "  QEL3", "    GATES", "    SETUP"}));
    EXPECT_EQ(folders->visualItemRect(folders->topLevelItem(0)).height(), 16);
    EXPECT_EQ(drives->Drive(), 'C');
    ok->click();
  });
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.directory, "C:\\QEL3");
}

// A start folder is kept only if it exists and can be written to; otherwise the picker falls back
// to C:\. The spelling is also brought into one form, so "c:\qel3\" is shown as "C:\QEL3".
TEST(DirectoryPicker, StartsWhereItCanWrite) {
  DosTree tree("D=%ROOT%/CDROM:ro");
  tree.MakeDir("QEL3");
  tree.MakeDir("CDROM/DATA");
  struct Case {
    const char* start;
    const char* shown;
  } cases[] = {
      {"C:", "C:\\"},
      {"", "C:\\"},
      {"c:\\qel3\\", "C:\\QEL3"},
      {"D:\\DATA", "C:\\"},  // write-protected
      {"C:\\NOWHERE", "C:\\"},
      {"Q:\\", "C:\\"},  // no such drive
  };
  for (const Case& c : cases) {
    std::string shown;
    const Outcome outcome = Pick(c.start, [&](TInpDirectory& form) {
      // Read before OK is clicked, so that the folder on show and the folder returned are checked
      // separately.
      shown = form.DirectoryListBox1->Directory().str();
      form.OK->click();
    });
    EXPECT_EQ(shown, c.shown) << c.start;
    EXPECT_EQ(outcome.directory, c.shown) << c.start;
  }
  // KZX.TMP is the file that the write probe creates; none may remain in the folders that were
  // tried.
  EXPECT_FALSE(tree.Exists("KZX.TMP"));
  EXPECT_FALSE(tree.Exists("QEL3/KZX.TMP"));
}

TEST(DirectoryPicker, AChosenFolderComesBackInCanonicalForm) {
  DosTree tree;
  tree.MakeDir("Program Files/My Dir");
  tree.MakeDir("Program Files/Other");
  tree.MakeDir("Program Files/.cache");  // hidden
  tree.Write("Program Files/readme.txt", "");
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the "e" of "es" would be read as part of \xA9.
  tree.MakeDir("Donn\xC3\xA9" "es");
  const Outcome outcome = Pick("C:\\", [](TInpDirectory& form) {
    TDirectoryListBox& folders = *form.DirectoryListBox1;
    // Neither plain files nor hidden folders get a row, so readme.txt is absent here and .cache is
    // absent after the double click below.
    EXPECT_EQ(Rows(folders), (std::vector<std::string>{"C:\\", "  Donn\xC3\xA9" "es", "  Program Files"}));
    DoubleClick(folders, "Program Files");
    // Opening a folder drops its siblings: only the path to it and its own subfolders remain, so
    // the other top folder is gone.
    EXPECT_EQ(Rows(folders), (std::vector<std::string>{"C:\\", "  Program Files", "    My Dir", "    Other"}));
    DoubleClick(folders, "My Dir");
    EXPECT_EQ(form.Label1->text(), "C:\\Program Files\\My Dir");
    EXPECT_FALSE(SaveScreenshot(form, "inpdir_my_dir").empty());
    form.OK->click();
  });
  EXPECT_TRUE(outcome.ok);
  // The label keeps the names as the disk spells them, while the result has capitals and no
  // blanks: "Program Files" comes back as "PROGRAMFILES".
  EXPECT_EQ(outcome.directory, "C:\\PROGRAMFILES\\MYDIR");
}

TEST(DirectoryPicker, EnterOpensTheHighlightedFolderAndThenChoosesIt) {
  DosTree tree;
  tree.MakeDir("QEL3/GATES");
  const Outcome outcome = Pick("C:\\QEL3", [](TInpDirectory& form) {
    TDirectoryListBox& folders = *form.DirectoryListBox1;
    folders.setFocus();
    // This only moves the highlight. The folder is still C:\QEL3 until Enter is pressed.
    folders.setCurrentItem(Row(folders, "GATES"));
    QTest::keyClick(&folders, Qt::Key_Return);
    Settle();
    EXPECT_EQ(folders.Directory(), "C:\\QEL3\\GATES");
    // The first Enter must be used up by the list. If it also reached the default button, the
    // picker would close before the user could go deeper.
    ASSERT_TRUE(form.isVisible());
    QTest::keyClick(&folders, Qt::Key_Return);  // the current folder: the default button's turn
  });
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.directory, "C:\\QEL3\\GATES");
}

// The flag and the folder are independent: Cancel and Escape return false, the close box counts as
// OK, and all five endings hand back the folder that was opened. A caller must look at the flag,
// because the directory has changed even after a cancel.
TEST(DirectoryPicker, EveryEndingGivesTheFolderAndOnlyCancelSaysNo) {
  DosTree tree;
  tree.MakeDir("QEL3/GATES");
  struct Case {
    const char* ending;
    std::function<void(TInpDirectory&)> end;
    bool ok;
  } cases[] = {
      {"OK", [](TInpDirectory& f) { f.OK->click(); }, true},
      {"Cancel", [](TInpDirectory& f) { f.Cancel->click(); }, false},
      {"Escape", [](TInpDirectory& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
      {"close box", [](TInpDirectory& f) { f.close(); }, true},
      {"Enter", [](TInpDirectory& f) { QTest::keyClick(f.OK, Qt::Key_Return); }, true},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Pick("C:\\", [&](TInpDirectory& form) {
      // Moves away from the start folder first; otherwise a directory left untouched could not be
      // told from one that was handed back.
      DoubleClick(*form.DirectoryListBox1, "QEL3");
      c.end(form);
    });
    EXPECT_EQ(outcome.ok, c.ok) << c.ending;
    EXPECT_EQ(outcome.directory, "C:\\QEL3") << c.ending;
  }
}

TEST(DirectoryPicker, DrivesOfTheMapAndTheDiskettesThatRefuse) {
  // A diskette whose A:\$.$ refuses to open (here: it is a directory) is
  // not offered; one without a medium cannot be shown.
  DosTree tree("A=%ROOT%/FLOPPY;B=:notready;D=%ROOT%/CDROM:ro");
  // A directory named $.$ makes opening A:\$.$ fail, which stands for a diskette that refuses.
  tree.MakeDir("FLOPPY/$.$");
  tree.MakeDir("CDROM/DATA");
  tree.MakeDir("QEL3");
  // Must exist before the picker runs, so that its boxes are recorded and do not wait for a click.
  ScriptedMessageBoxes boxes;
  plat::GuiApplication::Instance()->SetTitle("Installation");
  Pick("C:\\QEL3", [&](TInpDirectory& form) {
    TDriveComboBox& drives = *form.DriveComboBox1;
    std::vector<std::string> items;
    for (int i = 0; i < drives.count(); ++i) items.push_back(drives.itemText(i).toStdString());
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "A: [FLOPPY]");
    EXPECT_EQ(items[1], "B:");
    EXPECT_EQ(items[3], "D: [CDROM]");
    EXPECT_EQ(items[4], "Z: [/]");

    // A refusal is silent: the combo box returns to the drive it had, the tree stays, and no box
    // appears.
    ChooseDrive(form, 'A');
    EXPECT_EQ(drives.Drive(), 'C');
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "C:\\QEL3");
    EXPECT_TRUE(boxes.boxes.empty());

    // D is write-protected and can still be browsed; the write check of the start folder does not
    // apply to a drive chosen by hand.
    ChooseDrive(form, 'D');
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "D:\\");
    DoubleClick(*form.DirectoryListBox1, "DATA");
    ChooseDrive(form, 'C');
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "C:\\QEL3");  // each drive keeps its folder
    ChooseDrive(form, 'D');
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "D:\\DATA");

    // A drive without a medium is reported, unlike A above. Selection and tree must both stay on
    // D:\DATA, so that the two never disagree.
    ChooseDrive(form, 'B');
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "I/O error 152");
    EXPECT_EQ(boxes.boxes[0].caption, "Installation");
    EXPECT_EQ(drives.Drive(), 'D');
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "D:\\DATA");
    form.OK->click();
  });

  // A diskette that answers is shown like any drive.
  std::filesystem::remove(tree.Host("FLOPPY/$.$"));
  tree.MakeDir("FLOPPY/DISK1");
  const Outcome outcome = Pick("C:\\QEL3", [](TInpDirectory& form) {
    ChooseDrive(form, 'A');
    EXPECT_EQ(form.DriveComboBox1->Drive(), 'A');
    DoubleClick(*form.DirectoryListBox1, "DISK1");
    form.OK->click();
  });
  EXPECT_EQ(outcome.directory, "A:\\DISK1");
}

TEST(DirectoryPicker, AFolderThatHasGoneIsReportedAndTheTreeStays) {
  DosTree tree;
  tree.MakeDir("QEL3/GONE");
  ScriptedMessageBoxes boxes;
  Pick("C:\\QEL3", [&](TInpDirectory& form) {
    // Removed behind the picker's back after the tree was filled, so the row is still there to be
    // double-clicked although its folder is gone.
    std::filesystem::remove(tree.Host("QEL3/GONE"));
    DoubleClick(*form.DirectoryListBox1, "GONE");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "I/O error 3");
    // The move is given up as a whole: after error 3, path not found, the tree still stands on the
    // folder it had.
    EXPECT_EQ(form.DirectoryListBox1->Directory(), "C:\\QEL3");
    form.OK->click();
  });
}

TEST(DirectoryPicker, HelpAndCursor) {
  DosTree tree;
  tree.MakeDir("QEL3");
  // Has to be set up before Pick, since the first cursor change is recorded while the form is
  // being made.
  testing_support::ScriptedUi ui;
  plat::GuiApplication::Instance()->SetHelpFile("C:\\QEL3\\QEL3.HLP");
  Pick(
      "C:\\QEL3",
      [&](TInpDirectory& form) {
        EXPECT_EQ(form.HelpContext(), 384);
        EXPECT_EQ(ui.cursors, (std::vector<bool>{true, false}));  // busy while made, normal while shown
        QTest::keyClick(&form, Qt::Key_F1);
        form.OK->click();
      },
      384);
  // The application object is shared by the tests, so the help file is reset for those that
  // follow.
  plat::GuiApplication::Instance()->SetHelpFile("");
  // The help file is set as a DOS path but reaches the help call as the host's path.
  EXPECT_EQ(ui.helpFiles, (std::vector<std::string>{tree.Host("QEL3/QEL3.HLP")}));
  EXPECT_EQ(ui.helpContexts, (std::vector<int>{384}));
}
