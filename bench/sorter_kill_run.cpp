// The long kill run of the sorter: trial after trial over a fresh store of
// waiting messages (recipients for ten gates and without a gate, attachments,
// messages whose every recipient lacks a gate; every other trial with marks
// that an earlier build's killed passes left beside some of them), one to
// three rounds of one
// to three sorters of both builds running "*" at once and killed with
// SIGKILL at random moments, then each build run to the end; every trial's
// store is audited. Prints, for all trials together, the recipients'
// deliveries lost and doubled, the notices lost and doubled, the counters
// that are wrong and the files left over; the last line says whether all of
// them are 0. The short form of it is a test (KillTrials).
//
//   sorter_kill_run [TRIALS [MESSAGES [SEED]]]     defaults: 100 trials of 300 messages
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/sorter/kill_trial.h"
#include "tests/sorter/store_audit.h"

using sorter_testing::AuditedStore;
using sorter_testing::AuditFigures;
using sorter_testing::GatewayTree;
using sorter_testing::KillTrialResult;

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 100;
  const int messages = argc > 2 ? std::atoi(argv[2]) : 300;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
  ::setenv("QEL_BIN", QEL_BIN_DIR, 0);
  // A run over this store takes about this long: kills land all through it.
  const sorter_testing::KillTrialOptions options{.maxDelayMs = 2 * messages};
  std::mt19937 random(seed);
  AuditFigures total;
  long killed = 0, finished = 0, troubled = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int trial = 0; trial < trials; ++trial) {
    GatewayTree tree;
    const AuditedStore store(tree, messages, seed + static_cast<unsigned>(trial));
    if (trial % 2 == 1) store.LeaveMarks(7);
    const KillTrialResult result = RunKillTrial(tree, store, random, options);
    total += result.figures;
    killed += result.killed;
    finished += result.finished;
    if (!result.troubles.empty()) {
      ++troubled;
      std::fprintf(stderr, "trial %d: %s", trial, result.troubles.c_str());
    }
    if (!result.figures.Clean()) std::fprintf(stderr, "trial %d:\n%s", trial, Describe(result.figures).c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d trials of %d messages (every other from leftover marks) in %.0f s: %ld sorters killed in mid-run, "
              "%ld ended before their kill\n",
              trials, messages, seconds, killed, finished);
  std::printf("recipients' deliveries %ld: lost %ld, doubled %ld\n", total.deliveries, total.lost, total.doubled);
  std::printf("delivery failure notices %ld: lost %ld, doubled %ld; their deliveries %ld, wrong %ld\n", total.notices,
              total.noticesLost, total.noticesDoubled, total.noticeDeliveries, total.noticeDeliveriesWrong);
  std::printf("counters and attachment files wrong %ld, files left over %ld, runs that ended badly %ld\n",
              total.countersWrong, total.leftOver, troubled);
  const bool clean = total.Clean() && troubled == 0;
  std::printf("%s\n", clean ? "every figure is 0: nothing lost, doubled or left over" : "FAULTS: see above");
  return clean ? 0 : 1;
}
