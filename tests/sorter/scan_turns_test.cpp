// Windows sorters over one store take turns through the flag files: however
// they meet, no two scans run at once, though every copy has the same name.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sorter/scan_tree.h"
#include "tests/support/child_process.h"

using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::ScanTree;
using testing_support::ChildOptions;
using testing_support::ChildProcess;

TEST(ScanTurns, SeveralWindowsSortersScanOneAttachmentAtATime) {
  constexpr int kMessages = 12;
  constexpr int kSorters = 4;
  ScanTree tree;
  // Long enough that two scans at once would meet in the probe.
  tree.WriteScanner({"scan_probe --hold 300 SCANS.LOG %~h1 %2", "DEL %2"});
  std::vector<std::string> bases;
  for (int m = 0; m < kMessages; ++m) {
    char base[16];
    std::snprintf(base, sizeof base, "M%07d.", m);
    bases.push_back(base);
    // Two attachments for each message, such as M0000003.001 and M0000003.002: the first must
    // survive the scan, the second must go.
    tree.WriteMessage(base, {"201 bob@example.com", "801 a.txt", "802 " + bases.back() + "001", "801 b.exe",
                             "802 " + bases.back() + "002", "900 hi"},
                      1);
    tree.Write("GATES/FILES/" + bases.back() + "001", "clean");
    tree.Write("GATES/FILES/" + bases.back() + "002", "INFECTED");
  }

  std::vector<std::string> command = sorter_testing::FastClock(10);
  command.push_back(sorter_testing::ProgramPath(Build::kWindows));
  command.push_back("*.");
  // The first word is the program to start and the rest are its arguments. This holds too if
  // FastClock gives no words and the sorter itself comes first.
  const std::string program = command.front();
  command.erase(command.begin());
  std::vector<std::unique_ptr<ChildProcess>> sorters;
  // All the sorters start before the loop below waits for one, so that they work on the store
  // together.
  for (int s = 0; s < kSorters; ++s)
    sorters.push_back(
        std::make_unique<ChildProcess>(program, command, ChildOptions{.workDir = tree.Host(""), .mergeStderr = true}));
  for (auto& sorter : sorters) {
    // Output is read to its end before the wait, so a sorter cannot block on a full pipe. With
    // stderr merged in, an error message fails the test as well.
    EXPECT_EQ(sorter->ReadAll(), "");
    EXPECT_EQ(sorter->Wait(), 0);
  }

  // Each message's two attachments were scanned once each, never beside another scan.
  std::map<std::string, int> scansPerFlag;
  std::istringstream log(tree.ScanLog());
  for (std::string line; std::getline(log, line);) {
    // The probe writes this line when it finds the marker of another scan.
    ASSERT_NE(line, "overlap") << tree.ScanLog();
    const std::size_t flag = line.rfind(" [GATES\\FILES\\");
    ASSERT_NE(flag, std::string::npos) << line;
    // The text searched for is 14 characters long and a base is nine: "[GATES\FILES\M0000003.FLG]"
    // gives "M0000003.".
    ++scansPerFlag[line.substr(flag + 14, 9)];
  }
  for (const std::string& base : bases) {
    // The index operator yields 0 for a message without a scan, so a missing scan fails here just
    // as a repeated one does.
    EXPECT_EQ(scansPerFlag[base], 2) << base;
    // The 801 and 802 lines of the infected attachment are gone, and the lines of VIRUS.TXT stand
    // once at the end as 900 lines. A message handled by two sorters would show them twice.
    EXPECT_EQ(tree.Read("GATES/FILES/" + base + "MSG"),
              CrLf({"201 bob@example.com", "801 a.txt", "802 " + base + "001", "900 hi",
                    "900 " + sorter_testing::kVirusText[0], "900 " + sorter_testing::kVirusText[1]}))
        << base;
    EXPECT_TRUE(tree.Exists("GATES/FILES/" + base + "001")) << base;
    EXPECT_FALSE(tree.Exists("GATES/FILES/" + base + "002")) << base;
  }
  EXPECT_EQ(tree.NoticeBases().size(), static_cast<std::size_t>(kMessages));
  // A flag file marks a turn, so none may remain once the sorters have ended.
  for (const std::string& f : tree.Files()) EXPECT_FALSE(f.ends_with(".FLG")) << f;
}
