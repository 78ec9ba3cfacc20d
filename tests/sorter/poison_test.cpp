// Messages that cannot be handled: each is logged with its name and code and
// left as it is, and the messages behind it are sorted in the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/sorter/scan_tree.h"

using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::kBothBuilds;
using sorter_testing::kProbeScanner;
using sorter_testing::ProgramName;
using sorter_testing::RunResult;
using sorter_testing::ScanTree;
using Records = std::vector<std::int16_t>;

namespace {

// Stays below 10, because Healthy adds a single digit to make a name of eight characters and its
// dot.
constexpr int kHealthy = 6;

std::string Healthy(int n) { return "M000000" + std::to_string(n) + "."; }

// Healthy messages for the SMTP gate, and the base of the one the search
// takes first, which each test turns into its poison message: every other
// message is behind it.
std::string FillStore(const ScanTree& tree) {
  for (int n = 1; n <= kHealthy; ++n)
    tree.WriteMessage(Healthy(n), {"101 alice@local", "201 bob@example.com", "301 healthy", "900 text"}, 1);
  // The order is read from the directory itself, since the host promises none: the first name
  // found need not be M0000001. The 9 characters kept are the base with its dot, to which callers
  // add an extension.
  for (const auto& entry : std::filesystem::directory_iterator(tree.Host("GATES/FILES"))) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".MSG")) return name.substr(0, 9);
  }
  return {};
}

void ExpectHealthySorted(const ScanTree& tree, const std::string& poison, const std::string& what) {
  for (int n = 1; n <= kHealthy; ++n) {
    if (Healthy(n) == poison) continue;
    EXPECT_EQ(tree.Index("GATES/SMTP/" + Healthy(n) + "IDX"), Records{2}) << what << " " << Healthy(n);
  }
}

// The DOS build's log lines are in its captured output, the Windows build's in a file of the tree.
// If that file is absent the result is empty, and the caller's search for a line then fails with
// its own message.
std::string LogOf(const ScanTree& tree, Build build, const RunResult& run) {
  if (build == Build::kDos) return run.output;
  return tree.Exists("QELWSORT.LOG") ? tree.Read("QELWSORT.LOG") : "";
}

// The log line of a message left as it is, without its time stamp.
std::string LeftAsIs(const std::string& base, int code) {
  // The code follows the path after two spaces, as in "M0000001.MSG  100".
  return "> Message left as it is: C:\\QEL3\\GATES\\FILES\\" + base + "MSG  " + std::to_string(code);
}

}  // namespace

// A status file holds two 16-bit values, so the lengths 0 to 3 are all too short, and each gives
// 100. The other two cases have a full status file and fail at the attachment, so they run with
// the scanning parameter "*.". Every case has a recipient at x@nowhere: had the pass gone on to
// routing, a notice would give it away.
TEST(Poison, AMessageThatCannotBeHandledIsLoggedAndLeftAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string status;  // the bytes of its status file
    const char* parameter;
    int code;
    std::string detail;  // the log line that says why, before the message's own
  } cases[] = {
      {"an empty status file", {"201 x@nowhere"}, "", "*", 100, ""},
      {"a status file of 1 byte", {"201 x@nowhere"}, std::string("\0", 1), "*", 100, ""},
      {"a status file of 2 bytes", {"201 x@nowhere"}, std::string("\0\0", 2), "*", 100, ""},
      {"a status file of 3 bytes", {"201 x@nowhere"}, std::string("\0\0\1", 3), "*", 100, ""},
      {"a scanned attachment whose file is missing",
       {"101 alice@local", "201 bob@example.com", "801 a.txt", "802 GONE0001.DAT", "201 x@nowhere"},
       testing_support::Records16({0, 2}), "*.", 2, "> CopyFile: Error opening GATES\\FILES\\GONE0001.DAT  2"},
      {"a scanned attachment outside GATES\\FILES",
       {"101 alice@local", "201 bob@example.com", "801 a.txt", "802 ..\\QEL3.INI", "201 x@nowhere"},
       testing_support::Records16({0, 2}), "*.", 5, "> Attachment not in GATES\\FILES: ..\\QEL3.INI"},
  };
  for (const Case& c : cases) {
    for (Build build : kBothBuilds) {
      const std::string what = std::string(ProgramName(build)) + ": " + c.what;
      ScanTree tree;
      tree.WriteScanner(kProbeScanner);
      const std::string poison = FillStore(tree);
      tree.Write("GATES/FILES/" + poison + "MSG", CrLf(c.lines));
      tree.Write("GATES/FILES/" + poison + "STA", c.status);
      // Taken after the poison message is in place, so that the comparison at the end sees only
      // what the runs made.
      const auto before = tree.Files();
      for (int run = 1; run <= 2; ++run) {  // and again: nothing changes, nothing piles up
        const auto result = tree.Sort(build, {c.parameter});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.output;
        const std::string log = LogOf(tree, build, result);
        const std::size_t own = log.find(LeftAsIs(poison, c.code));
        EXPECT_NE(own, std::string::npos) << what << "\n" << log;
        if (!c.detail.empty()) {
          // A missing detail line fails here too, since npos is greater than any position.
          EXPECT_LT(log.find(c.detail), own) << what << "\n" << log;
        }
        ExpectHealthySorted(tree, poison, what);
        EXPECT_EQ(tree.Read("GATES/FILES/" + poison + "MSG"), CrLf(c.lines)) << what;
        EXPECT_EQ(tree.Read("GATES/FILES/" + poison + "STA"), c.status) << what;
        // In the attachment cases bob has a gate, so an entry here would mean that the message was
        // distributed before its attachment was checked.
        EXPECT_FALSE(tree.Exists("GATES/SMTP/" + poison + "IDX")) << what;
        EXPECT_TRUE(tree.NoticeBases().empty()) << what;
      }
      // Beside the healthy messages' index files and the logs, the tree is as it was.
      std::vector<std::string> made;
      // The binary search relies on Files() giving its names in sorted order.
      for (const std::string& f : tree.Files())
        if (!std::binary_search(before.begin(), before.end(), f)) made.push_back(f);
      for (const std::string& f : made)
        EXPECT_TRUE(f.starts_with("GATES/SMTP/") || f == "QELWSORT.LOG" || f == "SCANS.LOG") << what << ": " << f;
    }
  }
}

// Removal must happen at any counter of 0 or less, not just at 0. The lost recipient takes the
// counter from 1 to 0 in the first case and from 0 to -1 in the second; in the third bob has a
// gate, so it stays at -3. The explicit length 21 keeps the NUL and the 4 characters after it in
// the attachment's line.
TEST(Poison, NothingOutstandingAfterThePassRemovesTheMessageAndItsAttachmentOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::int16_t outstanding;
  } cases[] = {
      {"an attachment name with a NUL: DOS ends it there",
       {"101 alice@local", "201 x@nowhere", std::string("802 ATT00001.DAT\0junk", 21), "301 s"}, 1},
      {"a counter that goes below 0", {"101 alice@local", "201 x@nowhere", "802 ATT00001.DAT", "301 s"}, 0},
      {"a counter below 0 already", {"101 alice@local", "201 bob@example.com", "802 ATT00001.DAT", "301 s"}, -3},
  };
  for (const Case& c : cases) {
    for (Build build : kBothBuilds) {
      const std::string what = std::string(ProgramName(build)) + ": " + c.what;
      ScanTree tree;
      tree.WriteMessage("M0000001.", c.lines, c.outstanding);
      tree.Write("GATES/FILES/ATT00001.DAT", "attachment");
      const std::size_t notices = c.lines[1].ends_with("@nowhere") ? 1 : 0;
      for (int run = 1; run <= 2; ++run) {
        const auto result = tree.Run(build, {"*"});
        EXPECT_EQ(result.status, 0) << what << "\n" << result.output;
        EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.MSG")) << what;
        EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.STA")) << what;
        EXPECT_FALSE(tree.Exists("GATES/FILES/ATT00001.DAT")) << what;
        EXPECT_EQ(tree.NoticeBases().size(), notices) << what << ", run " << run;
      }
    }
  }
}

// The lost recipient takes the counter to 0, so the message is due for removal, but its attachment
// refuses. The message must wait in that state without being counted or reported again, and go
// once the file can be deleted.
TEST(Poison, AnAttachmentFileThatCannotBeDeletedKeepsTheMessageUntilItCan) {
  for (Build build : kBothBuilds) {
    ScanTree tree;
    const std::string poison = FillStore(tree);
    tree.WriteMessage(poison, {"101 alice@local", "201 x@nowhere", "802 KEEP0001.DAT", "301 s"}, 1);
    tree.Write("GATES/FILES/KEEP0001.DAT", "attachment");
    const auto file = tree.Host("GATES/FILES/KEEP0001.DAT");
    // Deleting on the host needs a writable directory, not a writable file, so the refusal comes
    // from the programs' own DOS rules for a read-only file.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    for (int run = 1; run <= 2; ++run) {
      const auto result = tree.Run(build, {"*"});
      EXPECT_EQ(result.status, 0) << ProgramName(build) << "\n" << result.output;
      EXPECT_NE(LogOf(tree, build, result).find(LeftAsIs(poison, 5)), std::string::npos) << ProgramName(build);
      ExpectHealthySorted(tree, poison, ProgramName(build));
      // A second run that counted the recipient again would leave -1 here.
      EXPECT_EQ(tree.Outstanding(poison), 0) << ProgramName(build) << ", run " << run;  // counted once
      EXPECT_EQ(tree.NoticeBases().size(), 1u) << ProgramName(build) << ", run " << run;  // posted once
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // With the file writable again, one more run completes the removal: message, attachment and
    // pass mark go, and the single notice stays.
    EXPECT_EQ(tree.Run(build, {"*"}).status, 0) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/FILES/" + poison + "MSG")) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/FILES/KEEP0001.DAT")) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/FILES/" + poison + "PAS")) << ProgramName(build);
    EXPECT_EQ(tree.NoticeBases().size(), 1u) << ProgramName(build);
  }
}

// The message is named in the parameter and has only its status file. The run must still end with
// 0, keep the counter at 1 and leave no pass mark behind.
TEST(Poison, AStatusFileWithoutItsMessageIsLoggedAndLeft) {
  for (Build build : kBothBuilds) {
    ScanTree tree;
    tree.Write("GATES/FILES/M0000001.STA", testing_support::Records16({0, 1}));
    const auto result = tree.Run(build, {"M0000001"});
    EXPECT_EQ(result.status, 0) << ProgramName(build) << "\n" << result.output;
    EXPECT_NE(LogOf(tree, build, result).find(LeftAsIs("M0000001.", 2)), std::string::npos) << ProgramName(build);
    EXPECT_EQ(tree.Outstanding("M0000001."), 1) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.PAS")) << ProgramName(build);
  }
}
