/*
 * Tests the sorter's helpers for names, log lines, file copies and waits against a temporary
 * installation tree and a clock that stands at a given time. Files are prepared through
 * GatewayTree, the helper runs with the configuration from ConfigOf, and the result is read back
 * through the tree, the DOS file layer or captured standard output. The tests that depend on the
 * time set up their ManualClock before they call the helper, so that names and log lines can be
 * compared exactly.
 */
#include "sorter/utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "sorter/build.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/manual_clock.h"

using sorter_testing::GatewayTree;
using testing_support::ManualClock;

namespace {

// Changes the current directory of the whole test process, and the change outlasts the call. The
// output table maps each byte to itself, so logged text comes out as it was passed in. The counter
// is an int because an 8-bit one would wrap at 255 and never end the loop.
sorter::SorterConfig ConfigOf(const GatewayTree& tree) {
  std::filesystem::current_path(tree.Host(""));
  sorter::SorterConfig config;
  config.rootDir = "C:\\QEL3";
  for (int c = 0; c < 256; ++c) config.outputTable[c] = static_cast<std::uint8_t>(c);
  return config;
}

// The DOS path of a file below the installation directory.
ShortString DosPath(const GatewayTree& tree, const std::string& relative) {
  ShortString path;
  EXPECT_TRUE(plat::Dos().DosPathOfHost(tree.Host(relative), path)) << relative;
  return path;
}

// The file's time stamp, through the layer.
std::uint32_t Stamp(const GatewayTree& tree, const std::string& relative) {
  plat::DosFile file;
  std::uint32_t stamp = 0;
  EXPECT_EQ(plat::Dos().Open(DosPath(tree, relative), plat::OpenMode(0), file), 0);
  EXPECT_EQ(file.GetTime(stamp), 0);
  return stamp;
}

// The ASSERT macros leave only this function when they fail; the calling test goes on.
void SetStamp(const GatewayTree& tree, const std::string& relative, std::uint32_t stamp) {
  plat::DosFile file;
  ASSERT_EQ(plat::Dos().Open(DosPath(tree, relative), plat::OpenMode(2), file), 0);
  ASSERT_EQ(file.SetTime(stamp), 0);
  ASSERT_EQ(file.Close(), 0);
}

}  // namespace

// The five letters after QEL are digits from A = 0 to Z = 25. Noon is 4,320,000 hundredths, which
// is 9, 11, 20, 13, 22 in base 26, hence JLUNW. A day has 8,640,000 hundredths and 26^5 is
// 11,881,376, so five letters are enough.
TEST(NewMessageName, IsTheHundredthsOfTheDayInBase26) {
  struct Case {
    std::uint16_t hour, minute, second, hundredths;
    const char* name;
    std::int32_t ms;
  } cases[] = {
      {0, 0, 0, 0, "QELAAAAA", 0},
      {0, 0, 0, 1, "QELAAAAB", 10},
      {0, 0, 0, 26, "QELAAABA", 260},
      {12, 0, 0, 0, "QELJLUNW", 43'200'000},
      {23, 59, 59, 99, "QELSXPBR", 86'399'990},
  };
  for (const Case& c : cases) {
    {
      ManualClock clock(2024, 5, 1, c.hour, c.minute, c.second, c.hundredths);
      EXPECT_EQ(sorter::NewMessageName(), c.name) << c.name;
    }
    ManualClock clock(2024, 5, 1, c.hour, c.minute, c.second, c.hundredths);
    EXPECT_EQ(sorter::TimeOfDayMs(), c.ms) << c.name;
  }
  ManualClock clock(2024, 5, 1, 9, 0, 0, 0);
  // A name is unique only per hundredth: two calls at the same clock reading give the same one.
  EXPECT_EQ(sorter::NewMessageName(), sorter::NewMessageName());  // within one hundredth
}

TEST(LogLine, IsTheTimeAndTheTextOnTheConsole) {
  GatewayTree tree;
  const sorter::SorterConfig config = ConfigOf(tree);
  ManualClock clock(2024, 5, 1, 9, 5, 3);
  testing::internal::CaptureStdout();
  sorter::LogLine(config, "Sorting");
  sorter::LogLineWithCode(config, "Exit", -1);
  sorter::LogLineWithCode(config, "Code", 152);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "09:05:03> Sorting\n09:05:03> Exit -1\n09:05:03> Code 152\n");
}

TEST(CopyFile, CopiesEveryByteAndTheTimeStamp) {
  // The seconds are even because a DOS time stamp counts in steps of two.
  const std::uint32_t stamp = plat::PackDosTime({2001, 2, 3, 4, 5, 6});
  for (std::size_t size : {0u, 1u, 2048u, 2049u, 5000u}) {
    GatewayTree tree;
    std::string bytes;
    // Byte i is 7 * i modulo 256, so the larger files hold every byte value, zero and the line end
    // characters among them.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7));
    tree.Write("GATES/FILES/A0000001.DAT", bytes);
    // Set after the write, which would otherwise leave its own time on the file.
    SetStamp(tree, "GATES/FILES/A0000001.DAT", stamp);
    // For sizes 0 and 1 this older file is the longer one, so a copy that did not cut it off would
    // leave its tail behind.
    tree.Write("VIRUSCAN/REPORT.TXT", "an older copy, longer than the new one");
    EXPECT_EQ(sorter::CopyFile(ConfigOf(tree), "GATES\\FILES\\A0000001.DAT", "VIRUSCAN\\REPORT.TXT"), 0) << size;
    EXPECT_EQ(tree.Read("VIRUSCAN/REPORT.TXT"), bytes) << size;
    EXPECT_EQ(Stamp(tree, "VIRUSCAN/REPORT.TXT"), stamp) << size;
  }
}

TEST(CopyFile, AFileThatCannotBeOpenedIsLoggedWithItsCode) {
  struct Case {
    const char* source;
    const char* dest;
    int code;
    const char* line;
  } cases[] = {
      {"GATES\\FILES\\A0000001.DAT", "NODIR\\A.DAT", 3, "09:05:03> CopyFile: Error opening NODIR\\A.DAT  3\n"},
      {"GATES\\FILES\\MISSING.DAT", "VIRUSCAN\\A.DAT", 2,
       "09:05:03> CopyFile: Error opening GATES\\FILES\\MISSING.DAT  2\n"},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    tree.Write("GATES/FILES/A0000001.DAT", "attachment");
    // With the target directory there, the second case can fail only for its missing source, and
    // the check for A.DAT below shows that no empty target was left.
    tree.dos().MakeDir("QEL3/VIRUSCAN");
    ManualClock clock(2024, 5, 1, 9, 5, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sorter::CopyFile(ConfigOf(tree), c.source, c.dest), c.code) << c.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(tree.Read("GATES/FILES/A0000001.DAT"), "attachment");
    EXPECT_FALSE(tree.Exists("VIRUSCAN/A.DAT"));
  }
}

// The delay is taken modulo 65536: 70000 - 65536 = 4464, and 65536 itself does not wait at all.
TEST(WaitMilliseconds, TheDosDelayCountsTheLow16Bits) {
  struct Case {
    std::int32_t ms;
    std::uint64_t waited;
  } cases[] = {{1000, 1000}, {70000, 4464}, {65536, 0}};
  for (const Case& c : cases) {
    ManualClock clock(2024, 5, 1, 9, 0, 0);
    sorter::WaitMilliseconds(c.ms);
    EXPECT_EQ(clock.elapsedMs(), c.waited) << c.ms;
  }
}
