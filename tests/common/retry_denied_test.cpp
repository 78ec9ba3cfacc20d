/*
 * Runs RetryWhileDenied on a manual clock and a scripted pump, both made anew for each case. The
 * attempt is a lambda that counts its own calls, denies the first few and then gives the outcome
 * of the case. The table compares the final code with the number of attempts, or with the time
 * passed when the limit ends the retries.
 */
#include "common/retry_denied.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"

using testing_support::ManualClock;
using testing_support::ScriptedPump;

TEST(RetryWhileDenied, RetriesOnlyADenialAndOnlyForTheLimit) {
  struct Case {
    const char* what;
    int deniedFor;   // attempts denied before the outcome
    int outcome;     // what the attempt gives after that
    int expected;
    // -1 where the count depends on the length of the waits; the clock is checked instead.
    int attempts;
  } cases[] = {
      {"succeeds at once", 0, plat::kOk, plat::kOk, 1},
      {"other codes are final", 0, plat::kFileNotFound, plat::kFileNotFound, 1},
      {"a short hold is ridden out", 3, plat::kOk, plat::kOk, 4},
      {"a denial then another failure", 2, plat::kPathNotFound, plat::kPathNotFound, 3},
      {"a hold past the limit stays denied", 1'000'000, plat::kOk, plat::kAccessDenied, -1},
  };
  for (const Case& c : cases) {
    ManualClock clock(2024, 5, 1, 23, 59, 55);
    ScriptedPump pump;
    int attempts = 0;
    // With deniedFor 3, calls 1 to 3 are denied and call 4 gives the outcome.
    const int result = RetryWhileDenied([&] { return ++attempts <= c.deniedFor ? plat::kAccessDenied : c.outcome; });
    EXPECT_EQ(result, c.expected) << c.what;
    if (c.attempts >= 0) {
      EXPECT_EQ(attempts, c.attempts) << c.what;
    } else {
      // About ten seconds of the clock passed, across midnight, and every wait went through the pump.
      EXPECT_GE(clock.elapsedMs(), kDeniedRetryMs) << c.what;
      EXPECT_LT(clock.elapsedMs(), kDeniedRetryMs + 100) << c.what;
      EXPECT_EQ(pump.waits, attempts - 1) << c.what;
    }
  }
}
