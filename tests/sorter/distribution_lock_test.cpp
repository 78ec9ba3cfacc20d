// The pass over one message against what other sorters and the gates do at
// the same moment, made to happen at exactly the worst point through the
// layer's host calls.
#include "sorter/distribution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "sorter/gate_sections.h"
#include "sorter/run_cycle.h"
#include "sorter/sorter_config.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/child_process.h"

using plat::HostCalls;
using plat::ScopedHostCall;
using sorter_testing::GatewayTree;
using Records = std::vector<std::int16_t>;

namespace {

using OpenCall = int (*)(const char*, int, mode_t);
using UnlinkCall = int (*)(const char*);

// What the hooks see and do; host hooks cannot capture.
struct HookState {
  const GatewayTree* tree = nullptr;
  int statusOpens = 0;
  int indexOpens = 0;
  bool otherSorterFinished = false;
  int lockWhenMessageDeleted = -1;
};
HookState g_hooks;

class DistributionLock : public ::testing::Test {
 protected:
  DistributionLock() {
    tree_.WriteIni({"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
    std::filesystem::current_path(tree_.Host(""));
    sorter::InitRootDir(state_.config);
    sorter::LoadSorterConfig(state_.config);
    sorter::LoadGateDirTable(state_);
    g_hooks = HookState{&tree_};
  }
  ~DistributionLock() override { g_hooks = HookState{}; }

  GatewayTree tree_;
  sorter::SorterState state_;
};

}  // namespace

TEST_F(DistributionLock, AMessageDistributedWhileTheLockWasTakenIsNotDistributedAgain) {
  tree_.WriteMessage("M0000001.", {"101 a@local", "201 bob@example.com"}, 1);
  // Another sorter finishes the whole pass just before this one's lock.
  ScopedHostCall<OpenCall> hook(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with("M0000001.STA") && !g_hooks.otherSorterFinished) {
      g_hooks.otherSorterFinished = true;
      g_hooks.tree->Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({2}));
    }
    return plat::RealHost().open(path, flags, mode);
  });
  EXPECT_EQ(sorter::SortMessage(state_, "M0000001."), sorter::PassEnd::kDone);
  EXPECT_EQ(tree_.Index("GATES/SMTP/M0000001.IDX"), std::vector<std::int16_t>{2});
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000001.$$$"));
  EXPECT_EQ(tree_.Outstanding("M0000001."), 1);
}

TEST_F(DistributionLock, TheCheckOpensNoIndexFile) {
  tree_.WriteMessage("M0000001.", {"201 bob@example.com"}, 1);
  tree_.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({1}));
  ScopedHostCall<OpenCall> hook(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with(".IDX")) ++g_hooks.indexOpens;
    return plat::RealHost().open(path, flags, mode);
  });
  EXPECT_EQ(sorter::SortMessage(state_, "M0000001."), sorter::PassEnd::kDone);
  EXPECT_EQ(g_hooks.indexOpens, 0);  // a gate's open of the file could never make it fail
}

TEST_F(DistributionLock, TheStatusFileIsOpenedOnceAndHeldUntilTheMessageIsGone) {
  tree_.WriteMessage("M0000001.", {"101 a@local", "201 x@nowhere", "802 ATT00001.DAT"}, 1);
  tree_.Write("GATES/FILES/ATT00001.DAT", "data");
  ScopedHostCall<OpenCall> opens(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with("M0000001.STA")) ++g_hooks.statusOpens;
    return plat::RealHost().open(path, flags, mode);
  });
  ScopedHostCall<UnlinkCall> unlinks(&HostCalls::unlink, +[](const char* path) {
    if (std::string_view(path).ends_with("M0000001.MSG")) {
      plat::DosFile other;  // another sorter tries to take the message now
      g_hooks.lockWhenMessageDeleted =
          plat::Dos().Open("C:\\QEL3\\GATES\\FILES\\M0000001.STA", plat::OpenMode(18), other);
    }
    return plat::RealHost().unlink(path);
  });
  EXPECT_EQ(sorter::SortMessage(state_, "M0000001."), sorter::PassEnd::kDone);
  EXPECT_EQ(g_hooks.statusOpens, 2);  // the pass's lock, and the other sorter's attempt
  EXPECT_EQ(g_hooks.lockWhenMessageDeleted, plat::kAccessDenied);
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000001.MSG"));
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000001.STA"));
  EXPECT_FALSE(tree_.Exists("GATES/FILES/ATT00001.DAT"));
}

TEST_F(DistributionLock, AMessageRemovedWhileItsLockIsTakenIsLeftAlone) {
  tree_.WriteMessage("M0000001.", {"201 x@nowhere"}, 1);
  // This sorter opens the status file; before its lock is taken, another
  // sorter removes the message and lets go of the file.
  ScopedHostCall<OpenCall> hook(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    const int fd = plat::RealHost().open(path, flags, mode);
    if (std::string_view(path).ends_with("M0000001.STA")) {
      std::filesystem::remove(g_hooks.tree->Host("GATES/FILES/M0000001.MSG"));
      std::filesystem::remove(path);
    }
    return fd;
  });
  EXPECT_EQ(sorter::SortMessage(state_, "M0000001."), sorter::PassEnd::kDone);
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000001.$$$"));
}

TEST_F(DistributionLock, ARunThatCannotReadItsIniFileTakesNoDistributedMessageForNew) {
  // M0000001 was distributed by an earlier run and waits for its gate;
  // M0000002 is new.
  auto fill = [&] {
    tree_.WriteMessage("M0000001.", {"101 a@local", "201 bob@example.com", "201 carol@example.com"}, 2);
    tree_.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({2, 3}));
    tree_.WriteMessage("M0000002.", {"101 a@local", "201 dave@example.com", "201 erin@example.com"}, 2);
  };
  auto distributedOnce = [&](const char* what) {
    EXPECT_EQ(tree_.Index("GATES/SMTP/M0000001.IDX"), (Records{2, 3})) << what;
    EXPECT_EQ(tree_.Index("GATES/SMTP/M0000002.IDX"), (Records{2, 3})) << what;
    EXPECT_EQ(tree_.Outstanding("M0000001."), 2) << what;
    EXPECT_EQ(tree_.Outstanding("M0000002."), 2) << what;
    for (const std::string& f : tree_.Files()) EXPECT_FALSE(f.ends_with(".PAS")) << what << ": " << f;
  };

  // Held against readers for a moment when the run begins: it waits.
  fill();
  {
    testing_support::ChildProcess holder(SHARE_HOLDER, {"C:\\QEL3\\QEL3.INI", "0x10", "300"});
    ASSERT_EQ(holder.ReadLine(), "opened");
    sorter::SortAllMessages(state_);
  }
  distributedOnce("held for a moment");

  // Gone: the run ends before any pass has begun, and the next run with
  // the file finds the store as it was.
  std::filesystem::remove(tree_.Host("GATES/SMTP/M0000002.IDX"));
  const std::string ini = tree_.Read("QEL3.INI");
  std::filesystem::remove(tree_.Host("QEL3.INI"));
  try {
    sorter::RunSorter({"*"});
    ADD_FAILURE() << "the run went on without its INI file";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), plat::kFileNotFound);
  }
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000001.PAS"));
  EXPECT_FALSE(tree_.Exists("GATES/FILES/M0000002.PAS"));
  tree_.Write("QEL3.INI", ini);
  EXPECT_EQ(sorter::RunSorter({"*"}), 0);
  distributedOnce("without its INI file, then with it");
}
