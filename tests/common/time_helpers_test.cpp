/*
 * Checks the packing of DOS dates, the reading of the clock, timed waits and the dates of files.
 * The clock, the message pump and the file tree are test objects, so the expected values are fixed
 * numbers. A test makes its clock and pump before it calls a helper, since the helpers take no
 * clock or pump as an argument.
 */
#include "common/time_helpers.h"

#include <gtest/gtest.h>

#include "platform/file_services.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::ManualClock;
using testing_support::ScriptedPump;

TEST(PackDosDateTime, Table) {
  struct Case {
    DateTimeRecord in;
    std::uint32_t packed;
    // The packed year is an offset from 1980 in seven bits, 0 to 127, so 2107 is the last one.
    // PackDosDateTime also raises an earlier year in the caller's record: 1979 becomes 1980.
    std::uint16_t yearAfter;
  } cases[] = {
      {{1979, 12, 31, 23, 59, 59}, (0u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u, 1980},
      {{1980, 1, 1, 0, 0, 0}, (1u << 21) | (1u << 16), 1980},
      {{1997, 3, 1, 10, 0, 1}, (17u << 25) | (3u << 21) | (1u << 16) | (10u << 11), 1997},
      {{2107, 12, 31, 23, 59, 58}, (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u, 2107},
  };
  for (Case& c : cases) {
    std::uint32_t packed = 0;
    PackDosDateTime(c.in, packed);
    EXPECT_EQ(packed, c.packed);
    EXPECT_EQ(c.in.year, c.yearAfter);
  }
}

TEST(ClockHelpers, ReadTheLayersClock) {
  ManualClock clock(2026, 12, 21, 9, 5, 3, 47);
  std::uint16_t y, mo, d, h, mi, s, ms;
  GetToday(y, mo, d);
  GetTimeNow(h, mi, s, ms);
  // The clock was set to 47 hundredths of a second, which are read as 470 ms.
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{2026, 12, 21, 9, 5, 3, 470}));
  // DOS times count in steps of two seconds, so second 3 is packed as 2.
  EXPECT_EQ(NowAsDosDateTime(), plat::PackDosTime({2026, 12, 21, 9, 5, 2}));
}

TEST(WaitSeconds, WaitsOnTheClockAcrossMidnightWhileDispatching) {
  struct Case {
    std::uint16_t seconds;
    std::uint64_t minimumMs;
  } cases[] = {{0, 0}, {2, 2000}, {9, 9000}};
  for (const Case& c : cases) {
    ManualClock clock(2026, 12, 31, 23, 59, 59);
    ScriptedPump pump;
    pump.pending = 3;
    WaitSeconds(c.seconds);
    EXPECT_GE(clock.elapsedMs(), c.minimumMs);
    EXPECT_LT(clock.elapsedMs(), c.minimumMs + 100);  // returns as soon as the time has passed
    if (c.seconds > 0) {
      EXPECT_EQ(pump.dispatched, 3);  // pending messages were dispatched during the wait
      EXPECT_GT(pump.waits, 0);       // and it slept between looks instead of spinning
      std::uint16_t h, m, s, ms;
      GetTimeNow(h, m, s, ms);
      EXPECT_EQ(h * 3600 + m * 60 + s, c.seconds - 1);  // 23:59:59 + n = 00:00:(n-1)
    }
  }
}

TEST(FileDates, KeepDosTimeStampsAndReportMissingFiles) {
  DosTree tree;
  tree.Write("QEL3.INI", "x");
  const std::uint32_t stamp = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
  SetFileDate("C:\\qel3.ini", stamp);
  // The result is signed because -1 means no file; a stamp of 1997 leaves the top bit clear and
  // stays positive.
  EXPECT_EQ(GetFileDate("C:\\QEL3.INI"), static_cast<std::int32_t>(stamp));
  EXPECT_EQ(GetFileDate("C:\\MISSING.INI"), -1);
  SetFileDate("C:\\MISSING.INI", stamp);  // does nothing
  EXPECT_FALSE(tree.Exists("MISSING.INI"));
}
