/*
 * Checks how file access is probed and how missing directories are made, with the error codes and
 * message boxes that go with them. ProbeFile either opens a file or searches for it, and in open
 * mode it retries a denial for about ten seconds while dispatching window messages. Those waits
 * are tested once on a manual clock and once against a second process in real time. ForceDirectory
 * is tested on paths it can create and on paths that are blocked.
 */
#include "common/file_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/proc_variant.h"
#include "common/time_helpers.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"

using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::ManualClock;
using testing_support::RecordedBox;
using testing_support::ScriptedMessageBoxes;
using testing_support::ScriptedPump;

namespace {

constexpr std::uint32_t kErrorBox = plat::MB_OK | plat::MB_ICONHAND;

struct ProbeCase {
  const char* path;
  bool findMode;
  int code;
  const char* text;     // of the box shown with messages on; null: no box
  const char* caption;
};

// Runs each case twice, with messages off and on. The code must be the same both times, and only
// the second run may show a box.
void ExpectProbes(const std::vector<ProbeCase>& cases) {
  for (const ProbeCase& c : cases) {
    {
      // This recorder ends with its block, so the one for the second run starts empty.
      ScriptedMessageBoxes boxes;
      EXPECT_EQ(ProbeFile(c.path, false, c.findMode), c.code) << c.path;
      EXPECT_TRUE(boxes.boxes.empty()) << c.path;
    }
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(ProbeFile(c.path, true, c.findMode), c.code) << c.path;
    if (c.text == nullptr) {
      EXPECT_TRUE(boxes.boxes.empty()) << c.path;
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes.boxes[0].text, c.text) << c.path;
    EXPECT_EQ(boxes.boxes[0].caption, c.caption) << c.path;
    EXPECT_EQ(boxes.boxes[0].style, kErrorBox) << c.path;
  }
}

// A pump that gets a message now and then while the program waits, as a
// window gets its repaints.
class RepaintingPump : public ScriptedPump {
 public:
  void WaitForMessage(std::uint32_t maxMs) override {
    ScriptedPump::WaitForMessage(maxMs);
    // After every 20 waits one more message is pending, so messages keep arriving for as long as
    // the probe waits, not just at its start.
    if (++waitsSincePost_ == 20) {
      ++pending;
      waitsSincePost_ = 0;
    }
  }

 private:
  int waitsSincePost_ = 0;
};

}  // namespace

TEST(ProbeFile, OpenModeCodesAndTheirBoxes) {
  DosTree tree("A=:notready");
  tree.Write("QEL3/QEL3.INI", "x");
  tree.Write("QEL3/.HIDDEN.INI", "x");
  ManualClock clock(2026, 12, 21, 10, 0, 0);  // the denied directory below is retried on this clock
  ExpectProbes({
      {"C:\\QEL3\\QEL3.INI", false, 0, nullptr, nullptr},
      {"C:\\QEL3\\.HIDDEN.INI", false, 0, nullptr, nullptr},
      {"C:\\QEL3\\X.INI", false, 2, "C:\\QEL3\\X.INI could not be found!", "I/O error #2"},
      {"C:\\NODIR\\X.INI", false, 3, "C:\\NODIR could not be found!", "I/O error #3"},
      {"A:\\X.INI", false, 152, "Drive not ready!", "I/O error #152"},
      {"C:\\QEL3", false, 5, "File access denied!\r\nCan not access C:\\QEL3", "I/O error #5"},
  });
}

// Find mode accepts wildcards but passes over hidden files and directories, which give code 2 like
// a missing file. For a missing directory the code is 3, while the box names the whole path and
// its caption still shows #2.
TEST(ProbeFile, FindModeSeesOnlyNormalFilesAndHasItsOwnCaption) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", "x");
  tree.Write("QEL3/.HIDDEN.INI", "x");
  tree.MakeDir("QEL3/GATES");
  ExpectProbes({
      {"C:\\QEL3\\*.INI", true, 0, nullptr, nullptr},
      {"C:\\QEL3\\X.INI", true, 2, "C:\\QEL3\\X.INI could not be found!", "I/O Error #2"},
      {"C:\\QEL3\\.HIDDEN.INI", true, 2, "C:\\QEL3\\.HIDDEN.INI could not be found!", "I/O Error #2"},
      {"C:\\QEL3\\GATES", true, 2, "C:\\QEL3\\GATES could not be found!", "I/O Error #2"},
      {"C:\\NODIR\\X.INI", true, 3, "C:\\NODIR\\X.INI could not be found!", "I/O Error #2"},
  });
  // The variant changes the caption from "I/O Error" to "I/O error". It is global, so it is set
  // back afterwards for the tests that follow.
  SetProcVariant(ProcVariant::kSetup);
  ExpectProbes({{"C:\\QEL3\\X.INI", true, 2, "C:\\QEL3\\X.INI could not be found!", "I/O error #2"}});
  SetProcVariant(ProcVariant::kStandard);
}

TEST(ProbeFile, ADenialIsRetriedForTenSecondsAcrossMidnight) {
  DosTree tree;
  tree.Write("QEL3.INI", "x");
  plat::DosFile holder;
  // The handle stays open for the whole test and denies all sharing, so each retry is refused.
  ASSERT_EQ(plat::Win32().Open("C:\\QEL3.INI", plat::OpenMode(plat::Access::kRead, plat::Sharing::kDenyAll), holder),
            0);
  // Five seconds before midnight: the time of day falls back to 0 halfway through the wait. A
  // plain difference of clock times would turn negative there and the limit would be missed.
  ManualClock clock(2026, 12, 31, 23, 59, 55);
  ScriptedPump pump;
  pump.pending = 3;
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(ProbeFile("C:\\QEL3.INI", true, false), plat::kAccessDenied);
  // The probe must use its full ten seconds and stop soon after: 23:59:55 plus 10 gives 00:00:05
  // below.
  EXPECT_GE(clock.elapsedMs(), 10'000u);
  EXPECT_LT(clock.elapsedMs(), 10'100u);
  std::uint16_t h, m, s, ms;
  GetTimeNow(h, m, s, ms);
  EXPECT_EQ(h * 3600 + m * 60 + s, 5);  // 00:00:05
  // All three messages queued beforehand were dispatched during the wait, so the window stays
  // alive.
  EXPECT_EQ(pump.dispatched, 3);
  EXPECT_GT(pump.waits, 0);  // it rested between the tries
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "File access denied!\r\nCan not access C:\\QEL3.INI");
  EXPECT_EQ(boxes.boxes[0].caption, "I/O error #5");
}

TEST(ProbeFile, WaitsForAnotherProgramsHoldWhileTheWindowIsRepainted) {
  DosTree tree;
  tree.Write("QEL3.INI", "x");
  // Another program holds the file for 3 seconds, denying reading.
  ChildProcess holder(SHARE_HOLDER, {"C:\\QEL3.INI", "0x30", "3000"});
  // Waiting for this line makes sure that the hold is in place before the probe starts.
  ASSERT_EQ(holder.ReadLine(), "opened");
  const auto start = std::chrono::steady_clock::now();
  auto secondsSinceStart = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  RepaintingPump pump;
  std::vector<double> dispatchTimes;
  pump.onDispatch = [&] { dispatchTimes.push_back(secondsSinceStart()); };
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(ProbeFile("C:\\QEL3.INI", true, false), 0);
  // Less than the 3 seconds of the hold, because part of it may have passed before start was
  // taken.
  EXPECT_GE(secondsSinceStart(), 2.5);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_GE(dispatchTimes.size(), 2u);
  EXPECT_GE(dispatchTimes.back(), 2.0);  // messages went on being dispatched late in the wait
  EXPECT_EQ(holder.ReadLine(), "closed");
}

// The cases share one tree and build on each other: the first creates QEL3\GATES\FILES with its
// parents, so the second finds its directory already there.
TEST(ForceDirectory, CreatesMissingParentsOrSaysWhy) {
  DosTree tree("D=%ROOT%/D:ro");
  tree.Write("QEL3.INI", "x");
  tree.MakeDir("D");
  struct Case {
    const char* path;
    bool result;
    const char* createdHostDir;  // null: nothing to look at
  } cases[] = {
      {"C:\\QEL3\\GATES\\FILES\\", true, "QEL3/GATES/FILES"},
      {"C:\\QEL3\\GATES", true, "QEL3/GATES"},
      {"C:", true, nullptr},
      {"C:\\QEL3.INI\\SUB", false, nullptr},  // a file stands in the way
      {"D:\\NEW", false, nullptr},            // a write-protected drive
  };
  for (const Case& c : cases) {
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(ForceDirectory(c.path, false), c.result) << c.path;
    EXPECT_TRUE(boxes.boxes.empty()) << c.path;
    // The first call has already created the directory, so this one also shows that an existing
    // directory counts as success and brings no box.
    EXPECT_EQ(ForceDirectory(c.path, true), c.result) << c.path;
    if (c.createdHostDir != nullptr) {
      EXPECT_TRUE(tree.Exists(c.createdHostDir)) << c.path;
    }
    if (c.result) {
      EXPECT_TRUE(boxes.boxes.empty()) << c.path;
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes.boxes[0].text, std::string(c.path) + " could not be created.");
    // The caption is #3 in both failing cases, whether a file or the write protection is in the
    // way.
    EXPECT_EQ(boxes.boxes[0].caption, "I/O error #3");
    EXPECT_EQ(boxes.boxes[0].style, kErrorBox);
  }
  EXPECT_FALSE(tree.Exists("D/NEW"));
  // A path made only of backslashes raises an error instead of returning false, even with messages
  // off.
  EXPECT_THROW(ForceDirectory("\\\\", false), plat::RuntimeIoError);  // nothing left of the path
}
