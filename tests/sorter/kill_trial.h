// One kill trial over an audited store: sorters of both builds run "*" at
// once and are killed with SIGKILL at random moments, round after round; then
// each build runs to the end, and the store is audited.
#pragma once

#include <random>
#include <string>

#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"

namespace sorter_testing {

struct KillTrialOptions {
  int maxRounds = 3;      // rounds of kills, one to this many
  int maxSorters = 3;     // sorters of a round, one to this many
  int maxDelayMs = 150;   // a round's kill comes after up to this long
};

struct KillTrialResult {
  AuditFigures figures;
  int killed = 0;    // sorters killed while they ran
  int finished = 0;  // sorters of the rounds that ended before their kill
  // What went wrong beside the audit: a sorter that ended with a status
  // other than 0 or wrote anything, and what it wrote.
  std::string troubles;
};

KillTrialResult RunKillTrial(const GatewayTree& tree, const AuditedStore& store, std::mt19937& random,
                             const KillTrialOptions& options = {});

}  // namespace sorter_testing
