// The Windows build's own operations, linked with build_windows.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sorter/build.h"
#include "sorter/utilities.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/manual_clock.h"

using sorter_testing::GatewayTree;
using testing_support::ManualClock;

TEST(WindowsBuild, WaitMillisecondsWatchesTheSignedTickCount) {
  struct Case {
    const char* what;
    std::uint32_t startTick;
    std::int32_t ms;
    std::uint64_t minimum, maximum;
  } cases[] = {
      {"a second", 1000, 1000, 1000, 1010},
      {"the whole 70 seconds", 1000, 70000, 70000, 70010},
      {"the count turns negative: the wait ends at once", 0x7FFFFF00u, 1000, 0, 5},
      {"a deadline past the signed range ends at once", 0x7FFFFF00u, 0x7FFFFFFF, 0, 5},
  };
  for (const Case& c : cases) {
    ManualClock clock(2024, 5, 1, 9, 0, 0);
    clock.SetTick(c.startTick);
    const std::uint64_t before = clock.elapsedMs();
    sorter::WaitMilliseconds(c.ms);
    EXPECT_GE(clock.elapsedMs() - before, c.minimum) << c.what;
    EXPECT_LE(clock.elapsedMs() - before, c.maximum) << c.what;
  }
}

TEST(WindowsBuild, LogLinesGoThroughTheOutputTableToTheGatewaysLogFile) {
  GatewayTree tree;
  std::filesystem::current_path(tree.Host(""));
  sorter::SorterConfig config;
  config.rootDir = "C:\\QEL3";
  for (int c = 0; c < 256; ++c) config.outputTable[c] = static_cast<std::uint8_t>(c);
  config.outputTable[0xE9] = 'e';  // the table maps the ANSI é
  ManualClock clock(2024, 5, 1, 9, 5, 3);
  sorter::LogLine(config, "caf\xE9");
  EXPECT_FALSE(sorter::CopyFile(config, "GATES\\FILES\\MISSING.DAT", "X.DAT"));
  EXPECT_EQ(tree.Read("QELWSORT.LOG"),
            "09:05:03> cafe\r\n09:05:03> CopyFile: Error opening GATES\\FILES\\MISSING.DAT  2\r\n");
  // A log that cannot be written: the line goes to standard error instead.
  std::filesystem::remove(tree.Host("QELWSORT.LOG"));
  tree.dos().MakeDir("QEL3/QELWSORT.LOG");
  testing::internal::CaptureStderr();
  sorter::LogLine(config, "still here");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "09:05:03> still here\r\n");
}
