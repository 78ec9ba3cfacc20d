// Runs of the built sorters over small trees: which messages a run takes,
// and what it leaves on disk.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"

using sorter_testing::Build;
using sorter_testing::GatewayTree;
using sorter_testing::kBothBuilds;
using sorter_testing::ProgramName;

namespace {

// Shared by the tests below that address example.com, so their index files are looked for under
// GATES/SMTP.
const std::vector<std::string> kIni = {
    "[General]",          "QELADMIN=postmaster@local",
    "[SMTP]",             "DIR=GATES\\SMTP",
    "GATENAME=example.com {Internet}", "",
    "[LOCAL]",            "DIR=GATES\\LOCAL",
    "GATENAME=",          "",
};

// Two messages for the SMTP gate: M0000001 and M0000002.
void TwoMessages(const GatewayTree& tree) {
  tree.WriteIni(kIni);
  // The recipient is the second line of the text, so a gate that gets the message once holds the
  // single entry 2. The last argument is the counter of recipients still outstanding, here one.
  tree.WriteMessage("M0000001.", {"101 alice@local", "201 bob@example.com", "301 one", "900 text"}, 1);
  tree.WriteMessage("M0000002.", {"101 alice@local", "201 carol@example.com", "301 two", "900 text"}, 1);
}

// An index file of the message in the SMTP gate, in whatever spelling the
// run created it.
bool Sorted(const GatewayTree& tree, const char* base) {
  // base carries its trailing dot: "M0000001." becomes "M0000001.IDX".
  std::string wanted = std::string(base) + "IDX";
  // A run that distributes nothing need not have made the gate's directory, and directory_iterator
  // throws on a missing one.
  if (!tree.Exists("GATES/SMTP")) return false;
  for (const auto& entry : std::filesystem::directory_iterator(tree.Host("GATES/SMTP"))) {
    std::string name = entry.path().filename().string();
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // cast to unsigned char first.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name == wanted) return true;
  }
  return false;
}

}  // namespace

// Each case runs in both builds on a fresh tree, since an index file left by one case would make
// the next "*" run pass over that message.
TEST(RunCycle, TheParameterChoosesTheMessages) {
  struct Case {
    std::vector<std::string> arguments;
    bool first, second;
  } cases[] = {
      {{}, false, false},                  // no parameter: configuration only
      {{"*", "M0000001"}, false, false},   // two parameters
      {{"*"}, true, true},
      {{"*."}, true, true},
      {{"*whatever"}, true, true},         // only the first character counts
      {{"M0000001"}, true, false},
      {{"M0000001."}, true, false},
      {{"m0000001"}, true, false},         // names are found in any case
      {{"M0000001.MSG"}, false, false},    // the extensions go after the whole parameter
      {{"M0000003"}, false, false},        // no such message
  };
  for (Build build : kBothBuilds) {
    for (const Case& c : cases) {
      GatewayTree tree;
      TwoMessages(tree);
      const auto before = tree.Files();
      const auto run = tree.Run(build, c.arguments);
      const std::string what = std::string(ProgramName(build)) + " " + std::to_string(c.arguments.size()) + " " +
                               (c.arguments.empty() ? "" : c.arguments[0]);
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      EXPECT_EQ(run.output, "") << what;
      EXPECT_EQ(Sorted(tree, "M0000001."), c.first) << what;
      EXPECT_EQ(Sorted(tree, "M0000002."), c.second) << what;
      // A parameter that chooses nothing must also leave the list of files as it was: no index, no
      // mark and no gate directory may appear.
      if (!c.first && !c.second) {
        EXPECT_EQ(tree.Files(), before) << what;
      }
    }
  }
}

TEST(RunCycle, AnEmptyStoreEndsNormally) {
  for (Build build : kBothBuilds) {
    GatewayTree tree;
    tree.WriteIni(kIni);
    // A file without the message extension must neither be taken as a message nor upset the run.
    tree.Write("GATES/FILES/NOTES.TXT", "not a message");
    const auto run = tree.Run(build, {"*"});
    EXPECT_EQ(run.status, 0) << ProgramName(build) << run.output;
  }
}

TEST(RunCycle, AMessageNameShorterThanEightCharactersIsSkipped) {
  GatewayTree tree;
  tree.WriteIni(kIni);
  tree.WriteMessage("SHORT.", {"201 bob@example.com"}, 1);  // SHORT.MSG: its base would be "SHORT.MSG"
  tree.WriteMessage("M0000001.", {"201 bob@example.com"}, 1);
  const auto before = tree.Read("GATES/FILES/SHORT.MSG");
  EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0);
  EXPECT_EQ(tree.Read("GATES/FILES/SHORT.MSG"), before);
  EXPECT_EQ(tree.Outstanding("SHORT."), 1);
  EXPECT_FALSE(tree.Exists("GATES/SMTP/SHORT.IDX"));
  // The first nine characters of "SHORT.MSG" are the whole name, so a base cut at that length
  // would give SHORT.MSGIDX. Both spellings are checked, and M0000001 shows that the run carried
  // on past the short name.
  EXPECT_FALSE(tree.Exists("GATES/SMTP/SHORT.MSGIDX"));
  EXPECT_TRUE(Sorted(tree, "M0000001."));
}

TEST(RunCycle, ReadOnlyMessagesAreSortedAndHiddenOnesAreNot) {
  GatewayTree tree;
  TwoMessages(tree);
  std::filesystem::permissions(tree.Host("GATES/FILES/M0000001.MSG"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::rename(tree.Host("GATES/FILES/M0000002.MSG"), tree.Host("GATES/FILES/.M000002.MSG"));
  // The hidden name has eight characters before its extension, so the rule for short names can't
  // be what keeps it from being sorted. Writing it again gives it a counter of its own, which the
  // rename alone did not.
  tree.WriteMessage(".M000002.", {"201 bob@example.com"}, 1);
  EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0);
  EXPECT_TRUE(Sorted(tree, "M0000001."));
  EXPECT_FALSE(tree.Exists("GATES/SMTP/.M000002.IDX"));
}

TEST(RunCycle, ASecondRunSkipsEveryMessageThatAGateDirectoryHolds) {
  for (Build first : kBothBuilds) {
    GatewayTree tree;
    TwoMessages(tree);
    EXPECT_EQ(tree.Run(first, {"*"}).status, 0);
    // The other build, and then the same one: nothing is distributed twice.
    EXPECT_EQ(tree.Run(first == Build::kDos ? Build::kWindows : Build::kDos, {"*"}).status, 0);
    EXPECT_EQ(tree.Run(first, {"*"}).status, 0);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), std::vector<std::int16_t>{2});
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000002.IDX"), std::vector<std::int16_t>{2});
    // The named form makes no check: the site asked for this message.
    EXPECT_EQ(tree.Run(first, {"M0000001"}).status, 0);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), (std::vector<std::int16_t>{2, 2}));
  }
}

TEST(RunCycle, ARunTakesTheListingInStretchesAndSortsEveryMessageOfEachOnce) {
  // More than two stretches of 512 names, the last one short.
  for (Build build : kBothBuilds) {
    GatewayTree tree;
    // 1100 names are two full stretches and 76 more. The fixed seed gives both builds the same
    // store, so a difference between them comes from the sorters.
    const sorter_testing::AuditedStore store(tree, 1100, 5);
    const auto run = tree.Run(build, {"*"});
    EXPECT_EQ(run.status, 0) << ProgramName(build);
    EXPECT_EQ(run.output, "") << ProgramName(build);
    const sorter_testing::AuditFigures figures = store.Audit();
    EXPECT_TRUE(figures.Clean()) << ProgramName(build) << ":\n" << sorter_testing::Describe(figures);
    // Without this the audit could pass on a store in which no recipient lacked a gate, and the
    // notices would go untested.
    EXPECT_GT(figures.notices, 0) << ProgramName(build);
  }
}

TEST(RunCycle, DirLinesOfEverySectionAndBeyondThirtyCountInTheCheck) {
  GatewayTree tree;
  std::vector<std::string> ini = {"[General]", "DIR=GATES\\OLD"};
  for (int i = 1; i <= 40; ++i) {
    ini.push_back("[GATE" + std::to_string(i) + "]");
    ini.push_back("DIR=GATES\\G" + std::to_string(i));
    ini.push_back("GATENAME=g" + std::to_string(i) + ".example");
    ini.push_back("");
  }
  tree.WriteIni(ini);
  tree.WriteMessage("M0000001.", {"201 bob@g40.example"}, 1);
  tree.WriteMessage("M0000002.", {"201 bob@g2.example"}, 1);
  // This index alone marks M0000002 as distributed, although its recipient belongs to G2. The
  // directory is named only by the DIR line under [General], which has no GATENAME.
  tree.Write("GATES/OLD/M0000002.IDX", testing_support::Records16({7}));  // from a gate no longer listed as one
  EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0);
  EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0);
  // The recipient is the first line, hence the entry 1. If the check stopped after thirty
  // directories, the second run would miss this index in the fortieth gate and make it 1, 1.
  EXPECT_EQ(tree.Index("GATES/G40/M0000001.IDX"), std::vector<std::int16_t>{1});
  EXPECT_FALSE(tree.Exists("GATES/G2/M0000002.IDX"));
}

TEST(RunCycle, AtTheRootOfADrive) {
  GatewayTree tree("");
  TwoMessages(tree);
  EXPECT_EQ(tree.Run(Build::kWindows, {"*"}).status, 0);
  EXPECT_TRUE(Sorted(tree, "M0000001."));
  EXPECT_TRUE(Sorted(tree, "M0000002."));
}
