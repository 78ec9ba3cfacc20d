// Six sorters of both builds over one store at once, while a gate keeps
// reading the index files: every recipient must land exactly once, and every
// message with recipients that no gate serves gives exactly one notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"
#include "tests/support/child_process.h"

using sorter_testing::AuditedStore;
using sorter_testing::AuditFigures;
using sorter_testing::Build;
using sorter_testing::GatewayTree;
using testing_support::ChildOptions;
using testing_support::ChildProcess;

namespace {

constexpr int kMessages = 1000;
constexpr int kRounds = 5;

}  // namespace

TEST(Concurrency, SixSortersAndAGateOverOneStoreDistributeEveryRecipientOnce) {
  for (int round = 0; round < kRounds; ++round) {
    GatewayTree tree;
    const AuditedStore store(tree, kMessages, static_cast<unsigned>(round));
    std::vector<std::string> gateDirs;
    for (int g = 0; g < sorter_testing::kAuditGates; ++g)
      gateDirs.push_back("C:\\QEL3\\GATES\\G" + std::to_string(g));
    ChildProcess gate(STANDIN_GATE, gateDirs);
    ASSERT_EQ(gate.ReadLine(), "ready");

    std::vector<std::unique_ptr<ChildProcess>> sorters;
    for (int s = 0; s < 6; ++s)
      sorters.push_back(std::make_unique<ChildProcess>(sorter_testing::ProgramPath(s % 2 ? Build::kWindows : Build::kDos),
                                                       std::vector<std::string>{"*"},
                                                       ChildOptions{.workDir = tree.Host(""), .mergeStderr = true}));
    for (auto& sorter : sorters) {
      EXPECT_EQ(sorter->ReadAll(), "") << "round " << round;
      EXPECT_EQ(sorter->Wait(), 0) << "round " << round;
    }
    gate.Kill();

    const AuditFigures figures = store.Audit();
    EXPECT_TRUE(figures.Clean()) << "round " << round << ":\n" << sorter_testing::Describe(figures);
    EXPECT_GT(figures.notices, 0) << "round " << round;
    if (::testing::Test::HasFailure()) break;
  }
}
