// The Linux build and the Windows build (under Wine) on one store, as a mixed
// site runs them: the sharing rules between a process of each, the same
// files left by the sorter of either, and sorters of both hosts and both
// builds over one store at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/cross/under_wine.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/sharing_table.h"

using cross_testing::UnderWine;
using cross_testing::WindowsProgram;
using cross_testing::WindowsTestProgram;
using sorter_testing::AuditedStore;
using sorter_testing::Build;
using sorter_testing::GatewayTree;
using testing_support::AllModes;
using testing_support::ChildOptions;
using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::kExpectedSharing;

#define SKIP_WITHOUT_A_WINDOWS_BUILD()                                          \
  if (const std::string why = cross_testing::WhyNoWindowsBuild(); !why.empty()) \
  GTEST_SKIP() << why

namespace {

// A program started with its words (the first names it) in the tree's
// installation directory, standard error with its output.
std::unique_ptr<ChildProcess> Start(const GatewayTree& tree, std::vector<std::string> words) {
  const std::string program = words.front();
  words.erase(words.begin());
  return std::make_unique<ChildProcess>(program, words, ChildOptions{.workDir = tree.Host(""), .mergeStderr = true});
}

// The words that run a sorter of a build of the Linux or the Windows host.
std::vector<std::string> Sorter(const GatewayTree& tree, Build build, bool windows) {
  if (!windows) return {sorter_testing::ProgramPath(build)};
  return UnderWine(tree.dos(), WindowsProgram(sorter_testing::ProgramName(build)));
}

// A row of the table as a Windows process of the layer sees it beside the
// Linux holder. A Windows open that only reads and denies reading (R-DR,
// R-DA) tests through its own handle, which under Wine meets the marks of
// the Windows build's opens alone: those two columns are shown as "..".
std::string WithoutReadOnlyDenyingReaders(std::string row) {
  for (const std::size_t column : {2, 3}) row.replace(column * 3, 2, "..");
  return row;
}

}  // namespace

TEST(CrossBuild, EveryRowOfTheSharingTableHoldsBetweenALinuxAndAWindowsProcessEachWay) {
  SKIP_WITHOUT_A_WINDOWS_BUILD();
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  const ShortString path("C:\\SHARED.DAT");
  std::vector<std::string> windowsHolder = UnderWine(tree, WindowsTestProgram("share_holder"));
  std::vector<std::string> windowsRow = UnderWine(tree, WindowsTestProgram("share_row"));
  windowsRow.push_back(path.str());
  for (std::size_t row = 0; row < AllModes().size(); ++row) {
    const char* const existing = AllModes()[row].name;
    {
      const auto holder = testing_support::HoldFile(windowsHolder, path.str(), AllModes()[row].mode);
      EXPECT_EQ(testing_support::OpensBeside(path), kExpectedSharing[row])
          << "a Windows process holds it " << existing << ", a Linux process opens it";
    }
    {
      const auto holder = testing_support::HoldFile({SHARE_HOLDER}, path.str(), AllModes()[row].mode);
      ChildProcess opener(windowsRow.front(), {windowsRow.begin() + 1, windowsRow.end()});
      EXPECT_EQ(WithoutReadOnlyDenyingReaders(opener.ReadLine()), WithoutReadOnlyDenyingReaders(kExpectedSharing[row]))
          << "a Linux process holds it " << existing << ", a Windows process opens it";
      EXPECT_EQ(opener.Wait(), 0);
    }
  }
}

namespace {

// Every file below the installation directory and its bytes. A notice's
// name comes from the clock, and the sorter takes the messages in the order
// of the host's listing: the notices are named QEL00001., ... here in the
// order of their content (each tells the message it is about), wherever
// their names stand, in names and in contents.
std::map<std::string, std::string> Contents(const GatewayTree& tree) {
  std::vector<std::string> files = tree.Files();
  std::map<std::string, std::string> byName;
  std::vector<std::pair<std::string, std::string>> notices;  // content, base
  for (const std::string& base : tree.NoticeBases())
    notices.emplace_back(tree.Read("GATES/FILES/" + base + "MSG"), base);
  std::sort(notices.begin(), notices.end());
  auto renamed = [&](std::string text) {
    for (std::size_t n = 0; n < notices.size(); ++n) {
      char stand[32];
      std::snprintf(stand, sizeof stand, "QEL%05zu.", n + 1);
      const std::string& base = notices[n].second;
      for (std::size_t at; (at = text.find(base)) != std::string::npos;) text.replace(at, base.size(), stand);
    }
    return text;
  };
  for (const std::string& file : files) byName[renamed(file)] = renamed(tree.Read(file));
  return byName;
}

}  // namespace

TEST(CrossBuild, TheWindowsSorterLeavesTheSameFilesAsTheLinuxSorterByteForByte) {
  SKIP_WITHOUT_A_WINDOWS_BUILD();
  constexpr int kMessages = 300;
  std::map<std::string, std::string> left[2];
  std::string said[2];
  for (const bool windows : {false, true}) {
    GatewayTree tree;
    const AuditedStore store(tree, kMessages, 7);
    const auto sorter = Start(tree, [&] {
      std::vector<std::string> words = Sorter(tree, Build::kDos, windows);
      words.push_back("*");
      return words;
    }());
    said[windows] = sorter->ReadAll();
    EXPECT_EQ(sorter->Wait(), 0) << (windows ? "qelsort.exe" : "qelsort") << ": " << said[windows];
    const auto figures = store.Audit();
    EXPECT_TRUE(figures.Clean()) << sorter_testing::Describe(figures);
    EXPECT_GT(figures.notices, 0);
    left[windows] = Contents(tree);
  }
  EXPECT_EQ(said[true], said[false]);
  ASSERT_EQ(left[true].size(), left[false].size());
  for (const auto& [name, bytes] : left[false]) {
    ASSERT_TRUE(left[true].contains(name)) << name << " is not left by the Windows sorter";
    EXPECT_TRUE(left[true].at(name) == bytes) << name << " differs";
  }
}

TEST(CrossBuild, TwoLinuxAndTwoWindowsSortersOfBothBuildsDistributeEveryRecipientOnce) {
  SKIP_WITHOUT_A_WINDOWS_BUILD();
  GatewayTree tree;
  const AuditedStore store(tree, 2000, 22);
  std::vector<std::pair<std::string, std::unique_ptr<ChildProcess>>> sorters;
  for (const bool windows : {false, true}) {
    for (const Build build : sorter_testing::kBothBuilds) {
      std::vector<std::string> words = Sorter(tree, build, windows);
      words.push_back("*");
      const std::string name = std::string(sorter_testing::ProgramName(build)) + (windows ? ".exe" : "");
      sorters.emplace_back(name, Start(tree, words));
    }
  }
  for (auto& [name, sorter] : sorters) {
    EXPECT_EQ(sorter->ReadAll(), "") << name;
    EXPECT_EQ(sorter->Wait(), 0) << name;
  }
  const auto figures = store.Audit();
  EXPECT_EQ(figures.lost, 0);
  EXPECT_EQ(figures.doubled, 0);
  EXPECT_TRUE(figures.Clean()) << sorter_testing::Describe(figures);
  EXPECT_GT(figures.notices, 0);
}
