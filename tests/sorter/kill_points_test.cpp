// The sorter killed at every host call that can change a file, one call
// after another: the DOS build's code runs in a child of the test, which is
// killed with SIGKILL at the chosen call of the layer's host-call table;
// then the built programs run to the end. Whatever the call, no recipient is
// lost or doubled, each notice is there once, every counter is right and no
// file is left over: a kill between the last index entry and the count,
// between the count and the notice, inside the notice's writing and inside
// the removal included, which a random kill rarely hits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_calls.h"
#include "sorter/run_cycle.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/store_audit.h"

using plat::HostCalls;
using plat::RealHost;
using plat::ScopedHostCall;
using sorter_testing::AuditedStore;
using sorter_testing::AuditFigures;
using sorter_testing::Build;
using sorter_testing::GatewayTree;

namespace {

int g_callsLeft = 0;

// The host call that makes the count reach 0 is never made.
void CountDown() {
  if (--g_callsLeft == 0) ::kill(::getpid(), SIGKILL);
}

int Open(const char* path, int flags, mode_t mode) {
  CountDown();
  return RealHost().open(path, flags, mode);
}
ssize_t Write(int fd, const void* buffer, std::size_t size) {
  CountDown();
  return RealHost().write(fd, buffer, size);
}
int Truncate(int fd, off_t length) {
  CountDown();
  return RealHost().ftruncate(fd, length);
}
int Unlink(const char* path) {
  CountDown();
  return RealHost().unlink(path);
}
int Rename(const char* from, const char* to) {
  CountDown();
  return RealHost().rename(from, to);
}
int MakeDir(const char* path, mode_t mode) {
  CountDown();
  return RealHost().mkdir(path, mode);
}

// Runs "*" in a child that is killed at its call-th host call that can
// change a file; false when the run ended before it.
bool KilledAtCall(const GatewayTree& tree, int call) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::filesystem::current_path(tree.Host(""));
    g_callsLeft = call;
    ScopedHostCall open(&HostCalls::open, &Open);
    ScopedHostCall write(&HostCalls::write, &Write);
    ScopedHostCall truncate(&HostCalls::ftruncate, &Truncate);
    ScopedHostCall unlink(&HostCalls::unlink, &Unlink);
    ScopedHostCall rename(&HostCalls::rename, &Rename);
    ScopedHostCall mkdir(&HostCalls::mkdir, &MakeDir);
    int status = 1;
    try {
      status = sorter::RunSorter({"*"});
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "call " << call;
  return WIFSIGNALED(status);
}

}  // namespace

TEST(KillPoints, AKillAtAnyCallThatChangesAFileIsFinishedByTheNextRun) {
  int call = 1;
  for (;; ++call) {
    GatewayTree tree;
    AuditedStore store(tree);
    store.Add({"a@g2.example", "b@g2.example", "c@g5.example", "x@nowhere.example"}, true);  // a notice
    store.Add({"x@nowhere.example", "y@nowhere.example"}, true);  // nothing outstanding: removed, with a notice
    store.Add({"a@g3.example"}, false);
    if (!KilledAtCall(tree, call)) break;
    // The other sorter to the end first every other time, then the first.
    const Build first = call % 2 == 0 ? Build::kDos : Build::kWindows;
    for (Build build : {first, first == Build::kDos ? Build::kWindows : Build::kDos}) {
      const auto run = tree.Run(build, {"*"});
      EXPECT_EQ(run.status, 0) << "call " << call << " " << sorter_testing::ProgramName(build) << "\n" << run.output;
      EXPECT_EQ(run.output, "") << "call " << call << " " << sorter_testing::ProgramName(build);
    }
    const AuditFigures figures = store.Audit();
    EXPECT_TRUE(figures.Clean()) << "killed at call " << call << ":\n" << sorter_testing::Describe(figures);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(call, 100);  // the run makes that many calls, and each was a kill point
}
