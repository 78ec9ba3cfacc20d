// The Windows build's own operations, linked with build_windows.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "sorter/build.h"
#include "sorter/utilities.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/manual_clock.h"

using sorter_testing::GatewayTree;
using testing_support::ManualClock;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// A clock that lets one thing happen in the tree once a time has passed on
// it, as another program would do it meanwhile.
class EventClock : public ManualClock {
 public:
  // The time of day starts at nine o'clock plus the given minute and second, while atMs counts
  // from the clock's start.
  EventClock(std::uint16_t minute, std::uint16_t second, std::uint64_t atMs, std::function<void()> event)
      : ManualClock(2024, 5, 1, 9, minute, second), atMs_(atMs), event_(std::move(event)) {}
  // The event is looked at after the time has moved on, so it happens at the end of the first
  // sleep that reaches atMs_. Code that waits without sleeping never triggers it. The exchange
  // empties event_ before the call, so it runs once even if it sleeps itself.
  void Sleep(std::uint32_t ms) override {
    ManualClock::Sleep(ms);
    if (event_ && elapsedMs() >= atMs_) std::exchange(event_, nullptr)();
  }

 private:
  std::uint64_t atMs_;
  std::function<void()> event_;
};

// A tree to scan in, its installation directory current.
struct ScanUnit {
  ScanUnit() {
    fs::current_path(tree.Host(""));
    config.rootDir = "C:\\QEL3";
  }
  GatewayTree tree;
  sorter::SorterConfig config;
};

// Fixed once, so that files given it have equal stamps. It comes from the real clock, not the
// manual one.
const fs::file_time_type kAnHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

}  // namespace

// Tick counts are compared as signed 32-bit numbers. From 0x7FFFFF00, adding 1000 gives
// 0x800002E8, which is negative, so the current tick is already past the deadline and the wait
// ends. An ordinary start waits out all 70000 ms, with no cut to 16 bits. The maximum leaves some
// room for the length of a sleep.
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
    // Read after SetTick, so that the difference holds nothing but the wait.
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
  EXPECT_EQ(sorter::CopyFile(config, "GATES\\FILES\\MISSING.DAT", "X.DAT"), 2);
  EXPECT_EQ(tree.Read("QELWSORT.LOG"),
            "09:05:03> cafe\r\n09:05:03> CopyFile: Error opening GATES\\FILES\\MISSING.DAT  2\r\n");
  // A log that cannot be written: the line goes to standard error instead.
  std::filesystem::remove(tree.Host("QELWSORT.LOG"));
  // A directory with the log's name makes opening it fail. The log file has to be removed first to
  // free the name.
  tree.dos().MakeDir("QEL3/QELWSORT.LOG");
  testing::internal::CaptureStderr();
  sorter::LogLine(config, "still here");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "09:05:03> still here\r\n");
}

// The 300 seconds run from when the sorter first sees the flag file or its stamp changes: a change
// at 200 seconds moves the end from 301 to 501. The hour-old stamp doesn't shorten the wait. From
// 58:30 to 3:30 past the hour, the count is 210 - 3510 = -3300 seconds, and adding 3600 gives the
// true 300.
TEST(WindowsBuild, AFlagFileIsTakenToBeAbandonedAfter300SecondsWithoutAChange) {
  struct Case {
    const char* what;
    std::uint16_t minute, second;         // the time of day at the start, 9 o'clock
    void (*change)(const GatewayTree&);  // after 200 seconds, or never
    std::uint64_t abandonedMs;           // when the flag file watched is given up
  } cases[] = {
      {"no change", 10, 0, nullptr, 301'000},
      {"the hour turns meanwhile: minutes and seconds count", 58, 30, nullptr, 301'000},
      {"its time stamp changes", 10, 0,
       [](const GatewayTree& t) {
         for (const char* flag : {"GATES/FILES/OLD00000.FLG", "GATES/FILES/OLD00000$.FLG"})
           fs::last_write_time(t.Host(flag), kAnHourAgo + 10s);
       },
       501'000},
      {"another flag file with the same time stamp takes its place: the pair of one scan", 10, 0,
       [](const GatewayTree& t) { fs::remove(t.Host("GATES/FILES/OLD00000.FLG")); }, 301'000},
  };
  for (const Case& c : cases) {
    ScanUnit unit;
    for (const char* flag : {"GATES/FILES/OLD00000.FLG", "GATES/FILES/OLD00000$.FLG"}) {
      unit.tree.Write(flag, "");
      // Both files get one stamp, as the pair of one scan. When the first is removed, the second
      // is seen as the same scan and the count goes on instead of starting again.
      fs::last_write_time(unit.tree.Host(flag), kAnHourAgo);
    }
    EventClock clock(c.minute, c.second, 200'000, [&] {
      if (c.change != nullptr) c.change(unit.tree);
    });
    // Returns once the turn is taken, so the clock then shows how long the old flag files were
    // respected.
    sorter::BeginAttachmentScan(unit.config, "M0000001.", "VIRUSCAN\\A.DAT");
    EXPECT_GE(clock.elapsedMs(), c.abandonedMs - 1000) << c.what;
    EXPECT_LE(clock.elapsedMs(), c.abandonedMs + 1000) << c.what;
    // The turn is ours: the flag file the scanner gets, and the one that holds the turn.
    EXPECT_EQ(unit.tree.Files(),
              (std::vector<std::string>{"GATES/FILES/M0000001$.FLG", "GATES/FILES/M0000001.FLG", "UNIX.ICV", "UNIX.OCV"}))
        << c.what;
    // Ending the scan gives the turn back by removing both flag files. Without this, the next
    // sorter would wait for them as the one here did.
    sorter::EndAttachmentScan(unit.config, "M0000001.");
    EXPECT_EQ(unit.tree.Files(), (std::vector<std::string>{"UNIX.ICV", "UNIX.OCV"})) << c.what;
  }
}

// No flag file is present, so the time measured is due to the old copy alone. The sorter keeps
// looking during the ten seconds: if the copy goes after three, the scan begins then and not at
// the end of the period.
TEST(WindowsBuild, ACopyLeftByAnEarlierScanIsGivenTenSecondsToGo) {
  struct Case {
    const char* what;
    bool deletedByItsScanner;  // after 3 seconds
    std::uint64_t goneMs;
  } cases[] = {
      {"it stays, and is deleted", false, 11'000},
      {"its scanner deletes it", true, 3'000},
  };
  for (const Case& c : cases) {
    ScanUnit unit;
    unit.tree.Write("VIRUSCAN/A.DAT", "an earlier scan's copy");
    // The event fires in both cases but does nothing in the first, where the sorter has to delete
    // the copy itself.
    EventClock clock(10, 0, 3'000, [&] {
      if (c.deletedByItsScanner) fs::remove(unit.tree.Host("VIRUSCAN/A.DAT"));
    });
    sorter::BeginAttachmentScan(unit.config, "M0000001.", "VIRUSCAN\\A.DAT");
    EXPECT_GE(clock.elapsedMs(), c.goneMs - 1000) << c.what;
    EXPECT_LE(clock.elapsedMs(), c.goneMs + 1000) << c.what;
    EXPECT_FALSE(unit.tree.Exists("VIRUSCAN/A.DAT")) << c.what;
    sorter::EndAttachmentScan(unit.config, "M0000001.");
  }
}
