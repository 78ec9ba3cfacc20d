// Sorters of both builds over one store at once, while a gate keeps reading
// the index files, or while other programs rewrite the INI file: every
// recipient must land exactly once, and every message with recipients that
// no gate serves gives exactly one notice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"
#include "tests/support/child_process.h"

using sorter_testing::AuditedStore;
using sorter_testing::AuditFigures;
using sorter_testing::Build;
using sorter_testing::GatewayTree;
using testing_support::ChildOptions;
using testing_support::ChildProcess;

namespace {

constexpr int kMessages = 1000;
constexpr int kRounds = 5;

// Runs count sorters over the tree's store at once, the builds in turn, each
// over "*"; returns when all have ended, each of which must have ended in
// order and said nothing.
void SortAtOnce(const GatewayTree& tree, int count, const std::string& what) {
  std::vector<std::unique_ptr<ChildProcess>> sorters;
  for (int s = 0; s < count; ++s)
    sorters.push_back(std::make_unique<ChildProcess>(sorter_testing::ProgramPath(s % 2 ? Build::kWindows : Build::kDos),
                                                     std::vector<std::string>{"*"},
                                                     ChildOptions{.workDir = tree.Host(""), .mergeStderr = true}));
  for (auto& sorter : sorters) {
    EXPECT_EQ(sorter->ReadAll(), "") << what;
    EXPECT_EQ(sorter->Wait(), 0) << what;
  }
}

}  // namespace

TEST(Concurrency, SixSortersAndAGateOverOneStoreDistributeEveryRecipientOnce) {
  for (int round = 0; round < kRounds; ++round) {
    GatewayTree tree;
    const AuditedStore store(tree, kMessages, static_cast<unsigned>(round));
    std::vector<std::string> gateDirs;
    for (int g = 0; g < sorter_testing::kAuditGates; ++g)
      gateDirs.push_back("C:\\QEL3\\GATES\\G" + std::to_string(g));
    ChildProcess gate(STANDIN_GATE, gateDirs);
    ASSERT_EQ(gate.ReadLine(), "ready");

    SortAtOnce(tree, 6, "round " + std::to_string(round));
    gate.Kill();

    const AuditFigures figures = store.Audit();
    EXPECT_TRUE(figures.Clean()) << "round " << round << ":\n" << sorter_testing::Describe(figures);
    EXPECT_GT(figures.notices, 0) << "round " << round;
    if (::testing::Test::HasFailure()) break;
  }
}

namespace {

// The store: 2 000 waiting messages.
constexpr int kLargeStore = 2000;

// Programs that rewrite QEL3.INI while the sorters run: the same program
// with the arguments of each, a text their first write puts into the file,
// and what they leave after the content the file had.
struct IniWriters {
  std::string program;
  std::vector<std::vector<std::string>> arguments;
  std::string firstWrite;
  void (*check)(const std::string& written);
};

void ExpectEveryKeyOfTheIniWriters(const std::string& written) {
  for (const char* section : {"ONE", "TWO", "THREE"}) {
    std::string expected = std::string("[") + section + "]\r\n";
    for (int i = 0; i < 60; ++i) expected += section + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    EXPECT_NE(written.find(expected), std::string::npos) << section << " in\n" << written;
  }
}

#ifdef LAUNCHER_CLOSER
// The launcher appends its NotChecked lines, the last one followed by an empty line.
void ExpectTheLaunchersClosingState(const std::string& written) {
  static const std::regex launch(
      "\\[Launch\\]\r\nXYWH=[0-9]+,[0-9]+,[0-9]+,[0-9]+\r\n(NotChecked=QEL [^\r\n]+\r\n)+(\r\n)?");
  EXPECT_TRUE(std::regex_match(written, launch)) << written;
}
#endif

// Four sorters of both builds over the large store, started once the writers
// are at work: every run ends in order and says nothing, every recipient
// lands once, and the INI file holds its content whole and every change the
// writers made.
void SortWhileTheIniFileIsRewritten(const IniWriters& writing) {
  GatewayTree tree;
  const AuditedStore store(tree, kLargeStore, 21);
  const std::string ini = tree.Read("QEL3.INI");
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (const std::vector<std::string>& arguments : writing.arguments)
    writers.push_back(std::make_unique<ChildProcess>(writing.program, arguments,
                                                     ChildOptions{.workDir = tree.Host(""), .mergeStderr = true}));
  const auto start = std::chrono::steady_clock::now();
  while (tree.Read("QEL3.INI").find(writing.firstWrite) == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the writers never wrote";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  SortAtOnce(tree, 4, "with " + writing.program);
  for (auto& writer : writers) {
    const std::string said = writer->ReadAll();
    EXPECT_NE(said.find("done\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("failed"), std::string::npos) << said;
    EXPECT_EQ(said.find("I/O error"), std::string::npos) << said;
    EXPECT_EQ(writer->Wait(), 0);
  }
  // The launcher writes the MS Mail bridge's batch file at its start.
  std::filesystem::remove(tree.Host("QELMBRG.BAT"));
  const AuditFigures figures = store.Audit();
  EXPECT_TRUE(figures.Clean()) << sorter_testing::Describe(figures);
  const std::string now = tree.Read("QEL3.INI");
  ASSERT_TRUE(now.starts_with(ini)) << now;
  writing.check(now.substr(ini.size()));
  EXPECT_FALSE(tree.Exists("QELINI.$$$"));
}

}  // namespace

TEST(Concurrency, FourSortersDistributeEveryRecipientOnceWhileThreeProgramsSetKeysThroughTheIniEngine) {
  // Sixty keys each, with a pause after each, so that the writes of the
  // three spread over the sorters' run.
  SortWhileTheIniFileIsRewritten({INI_WRITER,
                                  {{"C:\\QEL3\\QEL3.INI", "ONE", "60", "70"},
                                   {"C:\\QEL3\\QEL3.INI", "TWO", "60", "70"},
                                   {"C:\\QEL3\\QEL3.INI", "THREE", "60", "70"}},
                                  "0=0\r\n",
                                  ExpectEveryKeyOfTheIniWriters});
}

#ifdef LAUNCHER_CLOSER  // the launcher is a GUI program: the Windows build has none yet
TEST(Concurrency, FourSortersDistributeEveryRecipientOnceWhileThreeLaunchersAreClosedAgainAndAgain) {
  SortWhileTheIniFileIsRewritten(
      {LAUNCHER_CLOSER, {{"60"}, {"60"}, {"60"}}, "[Launch]", ExpectTheLaunchersClosingState});
}
#endif
