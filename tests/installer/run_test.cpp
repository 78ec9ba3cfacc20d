// The installation run from the wizard to the end: what it leaves in the
// target for a new installation and an update, and how it ends on a cancel
// and on a fault.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "installer/exit_status.h"
#include "installer/installation_run.h"
#include "installer/setupvar.h"
#include "installer/step_state.h"
#include "installer/unattended.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/disk_fault.h"
#include "tests/support/forked.h"

using installer_test::BoxTexts;
using installer_test::InstallerTest;
using installer_test::kMediumDate;
using installer_test::kOlderDate;
using installer_test::RecordingUi;

namespace {

const std::string kCompleted = "Installation: The installation has now been completed!";

// The user has pressed Cancel and said Yes as the copy first looks at the medium.
class CancelAtTheMedium {
 public:
  // The hook lasts as long as the object, so a test limits the cancel to one run by the scope it
  // declares this in.
  CancelAtTheMedium() : hook_(&plat::HostCalls::opendir, &Look) {}

 private:
  // A static member, because the host call table takes a plain function pointer. It passes the
  // call on to the real opendir, so the directory opens normally and the flag is the only thing
  // that can stop the copy.
  static DIR* Look(const char* path) {
    if (std::string_view(path).find("MEDIUM/ALL") != std::string_view::npos) CancelRequested = true;
    return plat::RealHost().opendir(path);
  }
  plat::ScopedHostCall<DIR* (*)(const char*)> hook_;
};

class Run : public InstallerTest {
 protected:
  // Lays out a medium with its files and the labels of disks 2 to 7 in one directory. StartFrom
  // comes last, when the files it may look for are there. The default wizard answers with a plain
  // new directory and no upgrade; tests replace it where they need other answers.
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
  // The contact is stored before the directory page is validated, and the wizard's result is the
  // page's, so a refused directory would count as an unfinished wizard.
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
  // The completion message must be the only box, which also shows that the run did not take the
  // target for an existing installation.
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{kCompleted});
  EXPECT_EQ(ui.pauses, (std::vector<std::uint16_t>{1, 3}));
  // Each gauge must end at its own maximum, whatever range the run gave it.
  EXPECT_EQ(ui.window.thisDisk.Progress(), ui.window.thisDisk.MaxValue());
  EXPECT_EQ(ui.window.installation.Progress(), ui.window.installation.MaxValue());
  EXPECT_EQ(ui.released, 1);
  EXPECT_EQ(ui.featuresHidden, 1);
  EXPECT_EQ(ui.focused, 1);
  EXPECT_EQ(InstallRoot, "C:\\QEL3");
}

TEST_F(Run, AnUpdateCopiesNewerFilesAndLeavesTheConfiguration) {
  // The stamps decide the outcome: files at kOlderDate are older than the medium's, while the
  // sorter is one step newer. A packed DOS time counts seconds in twos, so the step is 10:00:02
  // against 10:00:00.
  const std::string configuration = "[Launch]\r\nWaitInt=5\r\n";
  PutOnTarget("QEL3/QEL3.INI", configuration, kOlderDate);
  PutOnTarget("QEL3/GATES/GROUP.DB", "groups of the site", kOlderDate);
  PutOnTarget("QEL3/QELSORT.EXE", "a sorter built later", kMediumDate + 1);
  PutOnTarget("QEL3/TOOLS/NEW.TXT", "older", kOlderDate);
  // The answer is queued before the run, because the question comes up inside RunInstallation.
  boxes.Answer(plat::IDOK);  // to "Already Installed"

  EXPECT_EQ(RunInstallation(ui), RunEnd::kCompleted);
  EXPECT_TRUE(UpdateOnly);
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), configuration);
  // The stamp is checked besides the bytes, since rewriting the file with the same text would pass
  // the comparison above.
  EXPECT_EQ(StampOf("QEL3/QEL3.INI"), installer_test::kOlderDate);
  EXPECT_EQ(tree.Read("QEL3/GATES/GROUP.DB"), "groups of the site");
  EXPECT_TRUE(tree.Exists("QEL3/GATES/PRIV.DB"));  // missing databases are made
  EXPECT_EQ(tree.Read("QEL3/QELSORT.EXE"), "a sorter built later");
  EXPECT_EQ(tree.Read("QEL3/TOOLS/NEW.TXT"), "newer on the medium");
  const std::vector<std::string> texts = BoxTexts(boxes);
  // Stops the test here if the number is wrong, as the next lines index into the list.
  ASSERT_EQ(texts.size(), 2u);
  // A search from the end limited to position 0 matches only at the start, so this tests the
  // beginning of the box text.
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
    // The cases share one tree, so the target of the case before goes first; otherwise a cancelled
    // new installation would lie there for the next case.
    std::filesystem::remove_all(tree.Host("QEL3"));
    boxes.boxes.clear();
    if (c.update) {
      PutOnTarget("QEL3/QEL3.INI", "", kOlderDate);
      boxes.Answer(plat::IDOK);
    }
    // A new object sets the counters and recorded texts back to their start, which the check on
    // released relies on.
    ui = RecordingUi();
    ui.wizard = [&] { return !c.cancelWizard && ValidateDirectoryPage({"C:\\QEL3", false, ""}); };
    const CancelAtTheMedium cancel;
    EXPECT_EQ(RunInstallation(ui), c.end) << c.what;
    EXPECT_EQ(BoxTexts(boxes).size(), c.update ? 1u : 0u) << c.what;  // the question only
    // A cancelled wizard creates nothing, while a cancelled copy has already made the directory.
    // In the three cases this expects false, true and true; the last directory was there before
    // the run.
    EXPECT_EQ(tree.Exists("QEL3"), !c.cancelWizard || c.update) << c.what;
    EXPECT_FALSE(tree.Exists("QEL3/QELSORT.EXE")) << c.what;
    EXPECT_FALSE(tree.Exists("share/applications")) << c.what;
    EXPECT_EQ(ui.released, c.cancelWizard ? 0 : 1) << c.what;
    // The hook only ever sets this global, so the case puts it back itself.
    CancelRequested = false;
  }
}

TEST_F(Run, AFaultInTheMiddleOfAFileEndsTheUnattendedRunWithItsCode) {
  // 3 << 20 is 3 MiB, large enough for the copy to need more than one block and to break with part
  // of the file written.
  PutOnMedium("ALL/BIG.DAT", std::string(3 << 20, 'b'));
  tree.Write("ANSWERS.INI", "[Wizard]\r\nTargetDir=C:\\QEL3\r\n");
  // The copy's second host block of BIG.DAT breaks.
  const testing_support::ScopedSlowMedium breaking(std::chrono::milliseconds(0), 2);
  // The I/O error number is both the exit code and the number in the message box.
  EXPECT_EQ(RunUnattended("C:\\ANSWERS.INI"), 100);
  EXPECT_EQ(BoxTexts(boxes), std::vector<std::string>{"Installation: I/O error 100"});
  // A file that was copied only in part must not be left under its final name.
  EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT"));
}

namespace {

// What a complete new installation of the Run medium leaves, the site's
// details of a wizard that stored these.
const std::array<ShortString, kSiteContactFields> kSite = {"Example Ltd", "Ann Smith", "+44 1", "", "ann@example.com"};
const std::string kSiteIni =
    "[RegInfo]\r\nEmail=ann@example.com\r\nCompany=Example Ltd\r\nContact=Ann Smith\r\nTel=+44 1\r\nFax=\r\n";

// Checks contents, database sizes, the menu entry and leftovers. The label goes into the failure
// messages, because the same checks follow many different interruptions.
void ExpectACompleteInstallation(const testing_support::DosTree& tree, const std::string& what) {
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), kSiteIni) << what;
  // file_size throws for a missing file, so a missing database counts as size 0 and fails the
  // comparison without ending the test.
  for (const auto& [database, size] : {std::pair{"GROUP.DB", 1281u}, {"PRIV.DB", 1281u}, {"PRIV.INT", 256u},
                                       {"PRIV.QEL", 256u}})
    EXPECT_EQ(std::filesystem::exists(tree.Host(std::string("QEL3/GATES/") + database))
                  ? std::filesystem::file_size(tree.Host(std::string("QEL3/GATES/") + database))
                  : 0,
              size)
        << what << ": " << database;
  EXPECT_EQ(tree.Read("QEL3/QELSORT.EXE"), "sorter") << what;
  EXPECT_EQ(tree.Read("QEL3/LAUNCH.EXE"), "launcher") << what;
  EXPECT_EQ(tree.Read("QEL3/TOOLS/NEW.TXT"), "newer on the medium") << what;
  EXPECT_TRUE(tree.Exists("share/applications/QEL/QEL StartDeck.desktop")) << what;
  // Nothing of a run in progress is left: its mark, a copy, a rewrite.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".$$$")) << what << ": " << entry.path();
  }
}

}  // namespace

TEST_F(Run, ANewInstallationLeftUnfinishedIsCompletedAsANewOneByTheNextRun) {
  // A run of the wizard's installation, whose user gives the site's details.
  const auto installation = [&] {
    ui = RecordingUi();
    ui.wizard = [] {
      StoreSiteContact(kSite);
      return ValidateDirectoryPage({"C:\\QEL3", false, ""});
    };
    // The global would otherwise keep the directory of the run before, as these runs share one
    // process.
    InstallDir.clear();
    return RunInstallation(ui);
  };
  // Removes only what a run makes; the medium and the answer file stay.
  const auto startAfresh = [&] {
    for (const char* made : {"QEL3", "share", "config"}) std::filesystem::remove_all(tree.Host(made));
  };
  // Runs the installation over whatever the interrupted one left and expects a new installation,
  // with no question about an existing one. It ends by clearing the target, so the next
  // interruption starts from nothing.
  const auto completeIt = [&](const std::string& what) {
    boxes.boxes.clear();
    EXPECT_EQ(installation(), RunEnd::kCompleted) << what;
    EXPECT_FALSE(UpdateOnly) << what;
    const std::vector<std::string> texts = BoxTexts(boxes);
    for (const std::string& text : texts) EXPECT_EQ(text.find("Already Installed"), std::string::npos) << what;
    EXPECT_EQ(texts.back(), kCompleted) << what;
    ExpectACompleteInstallation(tree, what);
    startAfresh();
  };

  {  // Cancelled in the copy window, before the first file.
    // The block ends the hook before the completing run, which must read the medium without being
    // cancelled.
    const CancelAtTheMedium cancel;
    ASSERT_EQ(installation(), RunEnd::kCopyCancelled);
  }
  // QEL3.INI is already there, but empty: it is made before the copy and gets the contact only
  // later.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "");
  completeIt("cancelled");

  {  // Cancelled again, then an answer file that says UpdateOnly: the installation is still a new one.
    const CancelAtTheMedium cancel;
    ASSERT_EQ(installation(), RunEnd::kCopyCancelled);
  }
  // The answer file carries the same site details as the wizard's, so the same complete result can
  // be expected from it.
  tree.Write("ANSWERS.INI",
             "[Wizard]\r\nTargetDir=C:\\QEL3\r\nUpdateOnly=OK\r\n[RegInfo]\r\nCompany=Example Ltd\r\n"
             "Contact=Ann Smith\r\nTel=+44 1\r\nEmail=ann@example.com\r\n");
  EXPECT_EQ(RunUnattended("C:\\ANSWERS.INI"), 0);
  ExpectACompleteInstallation(tree, "answered with UpdateOnly");
  startAfresh();

  {  // Ended by a read fault in the copy.
    const testing_support::ScopedDiskFault fault(testing_support::DiskFault::kReadError);
    EXPECT_THROW(installation(), plat::RuntimeIoError);
  }
  completeIt("a read fault");

  // Killed at every host write of the run in turn, until one run has none left.
  for (int writes = 0;; ++writes) {
    // The run happens in a child process, so the kill ends only the child and this process keeps
    // its own globals. The files the child wrote stay for the completing run.
    const int end = testing_support::RunForked([&] {
      const testing_support::ScopedDiskFault killed(testing_support::DiskFault::kKilled, writes);
      installation();
    });
    if (end == 0) break;
    // 128 plus the signal number is the status for a death by signal, 137 for SIGKILL. Any other
    // end means that the run failed in some other way.
    ASSERT_EQ(end, 128 + SIGKILL) << writes;
    completeIt("killed after " + std::to_string(writes) + " writes");
    // Bounds the loop: if runs were still being killed after a hundred rounds, no run would be
    // finishing.
    ASSERT_LT(writes, 100) << "a run that never ends";
  }
}
