// Sorters of both builds killed at random moments of their runs, several at
// once, then run to the end, over clean stores and over stores with marks
// left beside some messages: the short form of bench/sorter_kill_run.
#include <gtest/gtest.h>

#include <random>

#include "tests/sorter/kill_trial.h"
#include "tests/sorter/store_audit.h"

using sorter_testing::AuditedStore;
using sorter_testing::GatewayTree;
using sorter_testing::KillTrialResult;

TEST(KillTrials, SortersKilledAtRandomMomentsLoseAndDoubleNothing) {
  std::mt19937 random(20240501);
  int killed = 0;
  for (unsigned trial = 0; trial < 8; ++trial) {
    GatewayTree tree;
    const AuditedStore store(tree, 80, trial);
    if (trial % 2 == 1) store.LeaveMarks(5);
    const KillTrialResult result = RunKillTrial(tree, store, random, {.maxDelayMs = 80});
    EXPECT_EQ(result.troubles, "") << "trial " << trial;
    EXPECT_TRUE(result.figures.Clean()) << "trial " << trial << ":\n" << sorter_testing::Describe(result.figures);
    EXPECT_GT(result.figures.notices, 0) << "trial " << trial;
    killed += result.killed;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(killed, 8);  // most rounds killed a sorter in mid-run
}
