// The installation run from the wizard to the end: what it leaves in the
// target for a new installation and an update, and how it ends on a cancel
// and on a fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "common/gemevar.h"
#include "installer/exit_status.h"
#include "installer/installation_run.h"
#include "installer/setupvar.h"
#include "installer/step_state.h"
#include "installer/unattended.h"
#include "platform/host_calls_posix.h"
#include "platform/sequential_copy.h"
#include "tests/installer/installer_fixture.h"

using installer_test::BoxTexts;
using installer_test::InstallerTest;
using installer_test::kMediumDate;
using installer_test::kOlderDate;
using installer_test::RecordingUi;

namespace {

const std::string kCompleted = "Installation: The installation has now been completed!";

class Run : public InstallerTest {
 protected:
  Run() {
    for (int n = 2; n <= 7; ++n) PutOnMedium("ALL/DISK." + std::to_string(n), "label");
    PutOnMedium("ALL/QEL3.INI", "[Medium]\r\nOld=1\r\n");  // older than any run
    PutOnMedium("ALL/QELSORT.EXE", "sorter");
    PutOnMedium("ALL/LAUNCH.EXE", "launcher");
    PutOnMedium("ALL/TOOLS/NEW.TXT", "newer on the medium");
    StartFrom("D:\\ALL");
    ui.wizard = [] { return ValidateDirectoryPage({"C:\\QEL3", false, ""}) && CheckTargetDrive(); };
  }
  RecordingUi ui;
};

}  // namespace

TEST_F(Run, ANewInstallationGetsItsTreeDatabasesAndTheSiteContact) {
  ui.wizard = [] {
    StoreSiteContact({"Example Ltd", "Ann Smith", "+44 1", "", "ann@example.com"});
    return ValidateDirectoryPage({"C:\\QEL3", false, ""});
  };
  EXPECT_EQ(RunInstallation(ui), RunEnd::kCompleted);
  // Made empty before the copy (newer than the medium's), then given the contact.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"),
            "[RegInfo]\r\nEmail=ann@example.com\r\nCompany=Example Ltd\r\nContact=Ann Smith\r\nTel=+44 1\r\nFax=\r\n");
  for (const char* database : {"GATES/GROUP.DB", "GATES/PRIV.DB", "GATES/PRIV.INT", "GATES/PRIV.QEL"})
    EXPECT_TRUE(tree.Exists(std::string("QEL3/") + database)) << database;
  EXPECT_TRUE(std::filesystem::is_directory(tree.Host("QEL3/GATES/FILES")));
  EXPECT_EQ(tree.Read("QEL3/QELSORT.EXE"), "sorter");
  EXPECT_EQ(tree.Read("QEL3/TOOLS/NEW.TXT"), "newer on the medium");
  EXPECT_TRUE(tree.Exists("share/applications/QEL/QEL StartDeck.desktop"));
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{kCompleted});
  EXPECT_EQ(ui.pauses, (std::vector<std::uint16_t>{1, 3}));
  EXPECT_EQ(ui.window.thisDisk.Progress(), ui.window.thisDisk.MaxValue());
  EXPECT_EQ(ui.window.installation.Progress(), ui.window.installation.MaxValue());
  EXPECT_EQ(ui.released, 1);
  EXPECT_EQ(ui.featuresHidden, 1);
  EXPECT_EQ(ui.focused, 1);
  EXPECT_EQ(InstallRoot, "C:\\QEL3");
}

TEST_F(Run, AnUpdateCopiesNewerFilesAndLeavesTheConfiguration) {
  const std::string configuration = "[Launch]\r\nWaitInt=5\r\n";
  PutOnTarget("QEL3/QEL3.INI", configuration, kOlderDate);
  PutOnTarget("QEL3/GATES/GROUP.DB", "groups of the site", kOlderDate);
  PutOnTarget("QEL3/QELSORT.EXE", "a sorter built later", kMediumDate + 1);
  PutOnTarget("QEL3/TOOLS/NEW.TXT", "older", kOlderDate);
  boxes.Answer(plat::IDOK);  // to "Already Installed"

  EXPECT_EQ(RunInstallation(ui), RunEnd::kCompleted);
  EXPECT_TRUE(UpdateOnly);
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), configuration);
  EXPECT_EQ(StampOf("QEL3/QEL3.INI"), installer_test::kOlderDate);
  EXPECT_EQ(tree.Read("QEL3/GATES/GROUP.DB"), "groups of the site");
  EXPECT_TRUE(tree.Exists("QEL3/GATES/PRIV.DB"));  // missing databases are made
  EXPECT_EQ(tree.Read("QEL3/QELSORT.EXE"), "a sorter built later");
  EXPECT_EQ(tree.Read("QEL3/TOOLS/NEW.TXT"), "newer on the medium");
  const std::vector<std::string> texts = BoxTexts(boxes);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Already Installed: QEL 3.x is already installed", 0), 0u);
  EXPECT_EQ(texts[1], kCompleted);
  EXPECT_TRUE(ui.pauses.empty());
  EXPECT_EQ(ui.focused, 0);
  EXPECT_FALSE(tree.Exists("share/applications")) << "program items in an update";
}

TEST_F(Run, ACancelledRunEndsWithoutAWord) {
  struct Case {
    const char* what;
    bool update;
    bool cancelWizard;
    RunEnd end;
  } cases[] = {
      {"the wizard cancelled", false, true, RunEnd::kWizardCancelled},
      {"a new installation cancelled in the copy", false, false, RunEnd::kCopyCancelled},
      {"an update cancelled in the copy", true, false, RunEnd::kCopyCancelled},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(tree.Host("QEL3"));
    boxes.boxes.clear();
    if (c.update) {
      PutOnTarget("QEL3/QEL3.INI", "", kOlderDate);
      boxes.Answer(plat::IDOK);
    }
    ui = RecordingUi();
    ui.wizard = [&] { return !c.cancelWizard && ValidateDirectoryPage({"C:\\QEL3", false, ""}); };
    // The first file shown: the user has pressed Cancel and said Yes.
    plat::ScopedHostCall cancel(&plat::HostCalls::opendir, +[](const char* path) {
      if (std::string_view(path).find("MEDIUM/ALL") != std::string_view::npos) CancelRequested = true;
      return plat::RealHost().opendir(path);
    });
    EXPECT_EQ(RunInstallation(ui), c.end) << c.what;
    EXPECT_EQ(BoxTexts(boxes).size(), c.update ? 1u : 0u) << c.what;  // the question only
    EXPECT_EQ(tree.Exists("QEL3"), !c.cancelWizard || c.update) << c.what;
    EXPECT_FALSE(tree.Exists("QEL3/QELSORT.EXE")) << c.what;
    EXPECT_FALSE(tree.Exists("share/applications")) << c.what;
    EXPECT_EQ(ui.released, c.cancelWizard ? 0 : 1) << c.what;
    CancelRequested = false;
  }
}

TEST_F(Run, AFaultInTheMiddleOfAFileEndsTheUnattendedRunWithItsCode) {
  PutOnMedium("ALL/BIG.DAT", std::string(3 << 20, 'b'));
  tree.Write("ANSWERS.INI", "[Wizard]\r\nTargetDir=C:\\QEL3\r\n");
  static int reads;
  reads = 0;
  plat::ScopedHostCall fault(&plat::HostCalls::read, +[](int fd, void* buffer, std::size_t n) -> ssize_t {
    // The reads of the answer file come first; the copy's second read of
    // BIG.DAT breaks.
    if (n == plat::SequentialCopy::kDefaultHostBlock && ++reads == 2) return errno = EIO, -1;
    return plat::RealHost().read(fd, buffer, n);
  });
  EXPECT_EQ(RunUnattended("C:\\ANSWERS.INI"), 100);
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{"Installation: I/O error 100"});
  EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT"));
}
