// The setup starter's window itself, shown on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "common/proc_variant.h"
#include "platform/file_services.h"
#include "platform/qt/qt_application.h"
#include "platform/sequential_copy.h"
#include "platform/ui_services.h"
#include "setup/main1.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::ScriptedMessageBoxes;

namespace {

// Each test gets its own tree and message boxes, while the program variant, the title and the
// current directory belong to the process. The destructor puts the variant back to standard so
// that later tests don't run as setup.
class SetupForm : public ::testing::Test {
 protected:
  SetupForm() {
    SetProcVariant(ProcVariant::kSetup);
    plat::GuiApplication::Instance()->SetTitle("SETUP");
    // Writing the file also creates DISK1, so this must come before the change of directory; the
    // form takes its source directory from there.
    tree.Write("DISK1/INSTL32.EXE", "#!/bin/sh\n");
    plat::Win32().ChangeDirectory("C:\\DISK1");
  }
  ~SetupForm() override { SetProcVariant(ProcVariant::kStandard); }

  DosTree tree;
  ScriptedMessageBoxes boxes;
};

}  // namespace

TEST_F(SetupForm, IsTheSmallBusyWindowAsDesigned) {
  TMainSetupForm form;
  EXPECT_EQ(form.SourceDir(), "C:\\DISK1");
  EXPECT_FALSE(plat::GuiApplication::Instance()->Terminated());
  EXPECT_EQ(form.windowTitle(), "QEL Gateway Installation");
  EXPECT_EQ(form.size(), QSize(220, 60));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  for (Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint})
    EXPECT_FALSE(flags.testFlag(absent)) << absent;
  auto* label1 = form.findChild<QLabel*>("Label1");
  auto* label2 = form.findChild<QLabel*>("Label2");
  ASSERT_TRUE(label1 != nullptr && label2 != nullptr);
  EXPECT_EQ(label1->text(), "Initializing setup!");
  EXPECT_EQ(label2->text(), "Please wait...");
  EXPECT_LT(label1->y(), label2->y());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  form.show();
  EXPECT_FALSE(testing_support::SaveScreenshot(form, "setup_main_form").empty());
  // Shown but never activated here: nothing is copied or started.
  plat::SetBusyCursor(false);
}

TEST_F(SetupForm, ACopyThatBreaksOffIsReportedAndNotStartedAndAnEarlierCopyStays) {
  using testing_support::DiskFault;
  struct Case {
    const char* what;
    DiskFault fault;
    int status;
  } cases[] = {
      {"C: is full after the first host block", DiskFault::kFull, 101},
      {"the medium cannot be read", DiskFault::kReadError, 100},
  };
  for (const Case& c : cases) {
    // An installer larger than one host block of the copy, which leaves a mark when it is started.
    const std::string started = tree.Host("started");
    // The filler is a shell comment, so the script would still run if started. Being one full host
    // block long, it pushes the file past the first block, and the copy needs a second one.
    tree.Write("DISK1/INSTL32.EXE", "#!/bin/sh\ntouch " + started + "\n#" +
                                        std::string(plat::SequentialCopy::kDefaultHostBlock, 'x') + "\n");
    tree.Write("WINDOWS/INSTL32.EXE", "#!/bin/sh\n# an earlier copy\n");
    // The fixture's boxes serve both cases; without clearing, the second case would count the
    // first one's box too.
    boxes.boxes.clear();
    // Declared outside the callback so that the form outlives it and still exists while Run
    // processes events.
    std::unique_ptr<TMainSetupForm> form;
    int status;
    {
      // The fault ends with this block, before the checks below read the tree.
      const testing_support::ScopedDiskFault fault(c.fault, 1);
      status = plat::GuiApplication::Instance()->Run([&] {
        form = std::make_unique<TMainSetupForm>();
        form->show();
        EXPECT_FALSE(testing_support::SaveScreenshot(*form, "setup_main_form_copying").empty());
      });
    }
    // The status and the box carry the same number: a full disk gives 101 and "I/O error 101".
    EXPECT_EQ(status, c.status) << c.what;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].text, "I/O error " + std::to_string(c.status)) << c.what;
    EXPECT_EQ(boxes.boxes[0].caption, "SETUP") << c.what;
    // Null means that no override cursor is left, so the failure has also taken back the busy
    // cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    EXPECT_EQ(tree.Read("WINDOWS/INSTL32.EXE"), "#!/bin/sh\n# an earlier copy\n") << c.what;
    // No partial copy may remain under this name.
    EXPECT_FALSE(tree.Exists("WINDOWS/QELCOPY.$$$")) << c.what;
    EXPECT_FALSE(tree.Exists("started")) << c.what;
  }
}
