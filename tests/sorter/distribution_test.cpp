// What one pass over a message leaves on disk: index entries, the status
// counter, the removal of messages with nothing outstanding.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/support/child_process.h"

using sorter_testing::Build;
using sorter_testing::GatewayTree;
using testing_support::ChildOptions;
using testing_support::ChildProcess;
using Records = std::vector<std::int16_t>;

namespace {

const std::vector<std::string> kIni = {
    "[General]",
    "QELADMIN=postmaster@local",
    "[SMTP]",
    "DIR=GATES\\SMTP",
    "GATENAME = Example.COM {Internet}",
    "",
    "[LOCAL]",
    "DIR=GATES\\LOCAL",
    "GATENAME={local users}",
    "",
    "[NOTES]",
    "GATENAME=notes.example",
    "DIR=GATES\\NOTES",
    "",
};

// Starts another process that keeps dosPath open with the given DOS open mode, and returns only
// after it has reported "opened", so the caller can count on the hold. The mode is passed in
// decimal: 0x20, which denies writing to others, goes out as "32". The caller owns the process and
// must keep the pointer as long as the hold is needed.
std::unique_ptr<ChildProcess> Hold(const GatewayTree& tree, const std::string& dosPath, int mode) {
  auto holder = std::make_unique<ChildProcess>(SHARE_HOLDER, std::vector<std::string>{dosPath, std::to_string(mode)},
                                               ChildOptions{.workDir = tree.Host("")});
  EXPECT_EQ(holder->ReadLine(), "opened");
  return holder;
}

}  // namespace

TEST(Distribution, RecipientsGoToTheirGatesOrAreCountedDown) {
  struct Case {
    const char* what;
    std::vector<std::string> message;
    // The counter written to the status file before the run. It is set by hand, so a case can
    // disagree with the recipients listed, as "nothing outstanding already" does.
    std::int16_t outstanding;
    std::map<std::string, Records> indexes;  // gate directory -> records
    int outstandingAfter;                    // -1: the message is removed
  } cases[] = {
      {"two gates", {"101 a@local", "201 bob@example.com", "201 carol", "301 s", "900 x"}, 2,
       {{"SMTP", {2}}, {"LOCAL", {3}}}, 2},
      {"two for one gate", {"201 bob@example.com", "241 Carol@EXAMPLE.com", "900 x"}, 2, {{"SMTP", {1, 2}}}, 2},
      {"every recipient code 2x1", {"211 a@example.com", "291 b@example.com", "202 c@example.com", "21", "2"}, 2,
       {{"SMTP", {1, 2}}}, 2},
      {"a display name and <address>: key NONE", {"201 Bob Smith <bob@example.com>"}, 1, {{"LOCAL", {1}}}, 1},
      {"a comment in parentheses", {"201 bob@example.com (Bob Smith)"}, 1, {{"SMTP", {1}}}, 1},
      {"GATENAME= before DIR=", {"201 x@Notes.Example"}, 1, {{"NOTES", {1}}}, 1},
      {"an address ending in @: the first DIR= of the file", {"201 bob@"}, 1, {{"SMTP", {1}}}, 1},
      {"line numbers count every header line", {"", "101 a", "", "201 bob@example.com"}, 1, {{"SMTP", {4}}}, 1},
      {"no gate: counted down", {"201 bob@example.com", "201 x@nowhere"}, 2, {{"SMTP", {1}}}, 1},
      {"no gate and nothing left: removed", {"201 x@nowhere", "201 y@nowhere.too", "900 x"}, 2, {}, -1},
      {"no recipients: untouched", {"101 a", "301 s", "900 x"}, 1, {}, 1},
      {"nothing outstanding already: removed", {"101 a", "900 x"}, 0, {}, -1},
      {"the body is not read", {"201 a@example.com", "900 x", "201 b@example.com", "999 y", "201 c@example.com"}, 1,
       {{"SMTP", {1}}}, 1},
      {"the header may end the file", {"201 a@example.com"}, 1, {{"SMTP", {1}}}, 1},
      {"a header line of code 901 ends the header", {"201 a@example.com", "901", "201 b@example.com"}, 1,
       {{"SMTP", {1}}}, 1},
  };
  for (const Case& c : cases) {
    // A new tree for each case, because index files or counters left by one would change the
    // result of the next.
    GatewayTree tree;
    tree.WriteIni(kIni);
    tree.WriteMessage("M0000001.", c.message, c.outstanding);
    const auto run = tree.Run(Build::kDos, {"*"});
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
    for (const char* gate : {"SMTP", "LOCAL", "NOTES"}) {
      // A gate that the case does not list must have no records, so an entry sent to the wrong
      // gate fails too.
      const auto it = c.indexes.find(gate);
      EXPECT_EQ(tree.Index(std::string("GATES/") + gate + "/M0000001.IDX"), it == c.indexes.end() ? Records{} : it->second)
          << c.what << " " << gate;
    }
    EXPECT_EQ(tree.Outstanding("M0000001."), c.outstandingAfter) << c.what;
    EXPECT_EQ(tree.Exists("GATES/FILES/M0000001.MSG"), c.outstandingAfter >= 0) << c.what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.$$$")) << c.what;
  }
}

TEST(Distribution, AnExistingIndexFileIsAppendedToAndAMissingGateDirectoryCreated) {
  GatewayTree tree;
  tree.WriteIni(kIni);
  tree.WriteMessage("M0000001.", {"201 a@example.com", "201 b"}, 2);
  // The message has only two lines, so a 9 can only be the old record. Finding it first, with 1
  // behind it, shows that the file was extended and not rewritten.
  tree.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({9}));
  EXPECT_EQ(tree.Run(Build::kDos, {"M0000001"}).status, 0);
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), (Records{9, 1}));
  EXPECT_EQ(tree.Index("GATES/LOCAL/M0000001.IDX"), Records{2});
}

TEST(Distribution, AnIndexFileThatCannotBeCreatedStopsTheRunAndKeepsTheMessage) {
  const std::regex logLine(R"(\d\d:\d\d:\d\d> Error opening GATES\\MISSING\\DEEPER\\M0000001\.IDX  3\r?\n)");
  for (Build build : sorter_testing::kBothBuilds) {
    GatewayTree tree;
    // Two levels are missing, MISSING and DEEPER below it, which is more than the sorter creates.
    // The open then fails with 3, path not found, the number at the end of the log line.
    tree.WriteIni({"[X]", "DIR=GATES\\MISSING\\DEEPER", "GATENAME=example.com"});
    tree.WriteMessage("M0000001.", {"201 a@example.com"}, 1);
    const auto run = tree.Run(build, {"M0000001"});
    // The exit status is 0 although the run stopped, so a caller cannot tell from it that the
    // message was left; the log line has to say so.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.MSG"));
    EXPECT_EQ(tree.Outstanding("M0000001."), 1);
    // Nothing was written: the message is as it was, with no mark of a pass.
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.PAS"));
    // The administrator learns why: on the console, or in the Windows build's log file.
    const std::string log = build == Build::kDos ? run.output : tree.Read("QELWSORT.LOG");
    // The whole log must match, so a second line, such as a repeated error, fails as well.
    EXPECT_TRUE(std::regex_match(log, logLine)) << sorter_testing::ProgramName(build) << ": " << log;
  }
}

TEST(Distribution, AGateHoldingTheIndexFileIsWaitedFor) {
  GatewayTree tree;
  tree.WriteIni(kIni);
  tree.WriteMessage("M0000001.", {"201 a@example.com", "201 b@example.com"}, 2);
  tree.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({7}));
  auto gate = Hold(tree, "C:\\QEL3\\GATES\\SMTP\\M0000001.IDX", 0x20);  // a gate reading it
  // Started in the background and not through tree.Run, since the test has to look at the index
  // file and release it while the sorter is still waiting.
  ChildProcess sorter(sorter_testing::ProgramPath(Build::kWindows), {"M0000001"},
                      ChildOptions{.workDir = tree.Host(""), .mergeStderr = true});
  // Long enough for the sorter to reach the held file, and well short of the ten seconds after
  // which it would give up.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{7});  // still waiting
  gate->WriteLine("close");
  EXPECT_EQ(gate->ReadLine(), "closed");
  EXPECT_EQ(sorter.ReadAll(), "");
  EXPECT_EQ(sorter.Wait(), 0);
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), (Records{7, 1, 2}));
  EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.$$$"));
}

TEST(Distribution, AGateHoldingTheIndexFileForTenSecondsStopsTheRun) {
  GatewayTree tree;
  tree.WriteIni(kIni);
  tree.WriteMessage("M0000001.", {"201 carol", "201 a@example.com"}, 2);
  tree.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({7}));
  // The variable is not used again but must live until the run is over, as it stands for the hold
  // on the file.
  auto gate = Hold(tree, "C:\\QEL3\\GATES\\SMTP\\M0000001.IDX", 0x20);
  // A clock ten times as fast: the ten seconds pass in one.
  const auto run = tree.Run(Build::kDos, {"M0000001"}, sorter_testing::FastClock(10));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{7});
  EXPECT_EQ(tree.Index("GATES/LOCAL/M0000001.IDX"), Records{1});  // entries written so far stay
  // The counter is still 2 after the partial pass: neither recipient may be lost from the count
  // when the run breaks off.
  EXPECT_EQ(tree.Outstanding("M0000001."), 2);
  EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.MSG"));
}

TEST(Distribution, RemovalDeletesOnlyAttachmentFilesOfTheStore) {
  GatewayTree tree;
  tree.WriteIni(kIni);
  // Files that an 802 value reaching outside the store would name.
  const std::vector<std::string> victims = {"VICTIM.DAT", "GATES/VICTIM.DAT", "GATES/FILES/SUB/VICTIM.DAT",
                                            "../VICTIM.DAT"};
  for (const std::string& v : victims) tree.Write(v, "keep me");
  tree.Write("GATES/FILES/ATT00001.DAT", "attachment");
  tree.Write("GATES/FILES/att00002.dat", "attachment");
  // The only recipient has no gate, so the counter falls from 1 to 0 and the removal reads the 802
  // lines. Seen from GATES\FILES, "..\VICTIM.DAT" is the file in GATES and "..\..\VICTIM.DAT" the
  // one in the installation directory. ATT00002.DAT must find its lower-case file, and the absent
  // GONE0001.DAT must not stop the removal.
  tree.WriteMessage("M0000001.",
                    {"101 a", "201 x@nowhere", "801 a.txt", "802 ATT00001.DAT", "802 ATT00002.DAT",
                     "802 ..\\VICTIM.DAT", "802 ..\\..\\VICTIM.DAT", "802 C:\\QEL3\\VICTIM.DAT", "802 C:VICTIM.DAT",
                     "802 \\VICTIM.DAT", "802 SUB\\VICTIM.DAT", "802 SUB/VICTIM.DAT", "802 ../VICTIM.DAT", "802 ..",
                     "802 .", "802 ", "802", "802 GONE0001.DAT", "900 802 BODY.DAT"},
                    1);
  tree.Write("GATES/FILES/BODY.DAT", "a body line names no attachment");
  const auto run = tree.Run(Build::kDos, {"*"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.MSG"));
  EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.STA"));
  EXPECT_FALSE(tree.Exists("GATES/FILES/ATT00001.DAT"));
  EXPECT_FALSE(tree.Exists("GATES/FILES/att00002.dat"));
  for (const std::string& v : victims) EXPECT_TRUE(tree.Exists(v)) << v;
  EXPECT_TRUE(tree.Exists("GATES/FILES/BODY.DAT"));
}

TEST(Distribution, RemovalNeverDeletesAFileOfTheStoreItself) {
  // Files of the store that an 802 line of a message with nothing
  // outstanding names: another waiting message, and what other passes and
  // gates keep beside their messages.
  const std::vector<std::string> own = {"M0000002.MSG", "M0000002.STA", "M0000009.PAS", "M0000009.$$$",
                                        "M0000009.FLG", "M0000009$.FLG", "M0000009.IDX"};
  for (const Build build : sorter_testing::kBothBuilds) {
    const std::string what = sorter_testing::ProgramName(build);
    GatewayTree tree;
    tree.WriteIni(kIni);
    std::vector<std::string> lines = {"101 a", "201 x@nowhere", "801 a.txt", "802 ATT00001.DAT"};
    for (const std::string& name : own) lines.push_back("802 " + name);
    lines.push_back("802 m0000002.msg");  // the same file in another spelling
    // The length is given because a plain C string would end at the NUL: 4 characters for "802 ",
    // 12 for the name, 1 for the NUL and 4 for ".DAT" make 21.
    lines.push_back(std::string("802 M0000002.STA\0.DAT", 21));  // DOS ends the name at the NUL
    tree.WriteMessage("M0000001.", lines, 1);
    tree.Write("GATES/FILES/ATT00001.DAT", "attachment");
    // Written before the loop below, which fills in only the names that do not exist yet and so
    // leaves this message and its counter intact.
    tree.WriteMessage("M0000002.", {"101 a", "201 bob@example.com"}, 1);
    for (const std::string& name : own)
      if (!tree.Exists("GATES/FILES/" + name)) tree.Write("GATES/FILES/" + name, "a file of the store");
    // The lone mark's message is gone: it stays for the one who made it.
    tree.Write("GATES/FILES/M0000009.PAS", "");
    const auto run = tree.Run(build, {"*"});
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.MSG")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.STA")) << what;
    // The refused names must not keep the one real attachment from being deleted.
    EXPECT_FALSE(tree.Exists("GATES/FILES/ATT00001.DAT")) << what;
    for (const std::string& name : own) EXPECT_TRUE(tree.Exists("GATES/FILES/" + name)) << what << ": " << name;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000002.IDX"), Records{2}) << what;
    EXPECT_EQ(tree.Outstanding("M0000002."), 1) << what;
    const std::string log = build == Build::kDos ? run.output : tree.Read("QELWSORT.LOG");
    // Every refusal is logged with the name as the 802 line spells it, which is why the lower-case
    // spelling is looked for separately.
    for (const std::string& name : own)
      EXPECT_NE(log.find("> Attachment names a file of the store: " + name), std::string::npos) << what << ": " << name;
    EXPECT_NE(log.find("> Attachment names a file of the store: m0000002.msg"), std::string::npos) << what;
  }
}

TEST(Distribution, LowerCaseNamesOfAGateAreFoundAndSorted) {
  GatewayTree tree;
  tree.WriteIni({"[SMTP]", "dir=gates\\smtp", "gatename=example.com"});
  // A third spelling beside "smtp" in the INI file. Where names are case-sensitive, a sorter that
  // did not search for the existing directory would create another one, and the gate would not see
  // its entries.
  tree.dos().MakeDir("QEL3/GATES/Smtp");  // the gate's directory as the gate spelled it
  tree.Write("GATES/FILES/m0000001.msg", sorter_testing::CrLf({"201 a@example.com", "201 b@elsewhere"}));
  // The counter is the second 16-bit number of the status file. Here it goes from 2 to 1, as
  // b@elsewhere has no gate.
  tree.Write("GATES/FILES/m0000001.sta", testing_support::Records16({0, 2}));
  EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0);
  EXPECT_EQ(tree.Index("GATES/Smtp/m0000001.IDX"), Records{1});
  EXPECT_EQ(testing_support::ReadRecords16(tree.Read("GATES/FILES/m0000001.sta")), (Records{0, 1}));
  // No second directory (looked for by name: a file system of names in any case has one for both spellings).
  std::vector<std::string> gates;
  for (const auto& entry : std::filesystem::directory_iterator(tree.Host("GATES"))) {
    const std::string name = entry.path().filename().string();
    if (name != "FILES") gates.push_back(name);
  }
  EXPECT_EQ(gates, std::vector<std::string>{"Smtp"});
  EXPECT_FALSE(tree.Exists("GATES/FILES/m0000001.$$$"));
  // The next run sees the index file under the directory's own spelling.
  EXPECT_EQ(tree.Run(Build::kWindows, {"*"}).status, 0);
  // Had the second run missed the index file, it would have distributed the message again and left
  // 1 in it twice.
  EXPECT_EQ(tree.Index("GATES/Smtp/m0000001.IDX"), Records{1});
}
