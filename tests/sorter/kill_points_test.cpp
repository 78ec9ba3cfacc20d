// The sorter killed at every host call that can change a file, one call
// after another: the DOS build's code runs in a child of the test, which is
// killed with SIGKILL at the chosen call of the layer's host-call table;
// then the built programs run to the end, over "*" and, scanning, "*.". Whatever the call, no recipient is
// lost or doubled, each notice is there once, every counter is right and no
// file is left over: a kill between the last index entry and the count,
// between the count and the notice, inside the notice's writing and inside
// the removal included, which a random kill rarely hits. The same from a
// store whose messages have marks left beside them, and with a kill that
// cuts a write to a mark short, as one at a page boundary of the write may.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "sorter/run_cycle.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/sorter/scan_tree.h"
#include "tests/sorter/store_audit.h"
#include "tests/support/manual_clock.h"

using plat::HostCalls;
using plat::RealHost;
using plat::ScopedHostCall;
using sorter_testing::AuditedStore;
using sorter_testing::AuditFigures;
using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::GatewayTree;
using sorter_testing::kProbeScanner;
using sorter_testing::ScanTree;
using Lines = std::vector<std::string>;
using Records = std::vector<std::int16_t>;

namespace {

// Where the kill falls: before a host call that can change a file, or in the
// middle of a write to a mark (half of it written).
enum class Kill { kBeforeACall, kInAWriteToAMark };

int g_callsLeft = 0;
pid_t g_sorter = -1;
Kill g_kill = Kill::kBeforeACall;

// The host call that makes the count reach 0 is never made. Calls of a
// child that the sorter starts (the scanner) do not count.
void CountDown() {
  if (g_kill == Kill::kBeforeACall && ::getpid() == g_sorter && --g_callsLeft == 0) ::kill(g_sorter, SIGKILL);
}

bool IsMark(int fd) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return n > 4 && std::string_view(path, static_cast<std::size_t>(n)).ends_with(".PAS");
}

int Open(const char* path, int flags, mode_t mode) {
  CountDown();
  return RealHost().open(path, flags, mode);
}
ssize_t Write(int fd, const void* buffer, std::size_t size) {
  CountDown();
  if (g_kill == Kill::kInAWriteToAMark && ::getpid() == g_sorter && IsMark(fd) && --g_callsLeft == 0) {
    RealHost().write(fd, buffer, size / 2);
    ::kill(g_sorter, SIGKILL);
  }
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

// Runs the sorter with parameter in a child that is killed at its call-th
// host call that can change a file; false when the run ended before it.
// The child's own children (a scanner) are waited for too, so that none is
// still at work when the next sorter runs.
bool KilledAtCall(const GatewayTree& tree, const char* parameter, int call, Kill kill = Kill::kBeforeACall) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::filesystem::current_path(tree.Host(""));
    // No real second passes in the scanner's waits.
    const testing_support::ManualClock clock(2024, 5, 1, 12, 0, 0);
    g_sorter = ::getpid();
    g_callsLeft = call;
    g_kill = kill;
    ScopedHostCall open(&HostCalls::open, &Open);
    ScopedHostCall write(&HostCalls::write, &Write);
    ScopedHostCall truncate(&HostCalls::ftruncate, &Truncate);
    ScopedHostCall unlink(&HostCalls::unlink, &Unlink);
    ScopedHostCall rename(&HostCalls::rename, &Rename);
    ScopedHostCall mkdir(&HostCalls::mkdir, &MakeDir);
    int status = 1;
    try {
      status = sorter::RunSorter({parameter});
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::waitpid(-1, nullptr, 0) > 0) {
  }
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "call " << call;
  return WIFSIGNALED(status);
}

class KillPoints : public ::testing::Test {
 protected:
  // Orphaned scanners become the test's children, to be waited for.
  static void SetUpTestSuite() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

Build Other(Build build) { return build == Build::kDos ? Build::kWindows : Build::kDos; }

// The DOS path of the command interpreter beside the built programs, which
// the DOS build runs VIRUS.BAT with.
void SetComspec() {
  ShortString dos;
  ASSERT_TRUE(plat::Dos().DosPathOfHost(std::string(std::getenv("QEL_BIN")) + "/qelcmd", dos));
  ::setenv("COMSPEC", dos.c_str(), 1);
}

}  // namespace

TEST_F(KillPoints, AKillAtAnyCallThatChangesAFileIsFinishedByTheNextRun) {
  int call = 1;
  for (;; ++call) {
    GatewayTree tree;
    AuditedStore store(tree);
    store.Add({"a@g2.example", "b@g2.example", "c@g5.example", "x@nowhere.example"}, true);  // a notice
    store.Add({"x@nowhere.example", "y@nowhere.example"}, true);  // nothing outstanding: removed, with a notice
    store.Add({"a@g3.example"}, false);
    if (!KilledAtCall(tree, "*", call)) break;
    // The other build to the end first every other time, then the first.
    const Build first = call % 2 == 0 ? Build::kDos : Build::kWindows;
    for (Build build : {first, Other(first)}) {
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

TEST_F(KillPoints, APassOverMessagesWithMarksLeftBesideThemKilledAnywhereIsFinishedByTheNextRun) {
  for (const Kill kill : {Kill::kBeforeACall, Kill::kInAWriteToAMark}) {
    const char* how = kill == Kill::kBeforeACall ? "killed at call " : "killed in write to a mark ";
    int call = 1;
    for (;; ++call) {
      GatewayTree tree;
      AuditedStore store(tree);
      store.Add({"a@g2.example", "b@g2.example", "c@g5.example", "x@nowhere.example"}, true);
      store.Add({"a@g3.example", "b@g4.example", "y@nowhere.example"}, false);
      store.Add({"a@g6.example", "b@g6.example", "c@g7.example"}, true);
      store.Add({"x@nowhere.example"}, false);  // removed, with its notice
      store.LeaveMark(0, sorter_testing::LeftoverMark::kEarlierMessage);
      store.LeaveMark(1, sorter_testing::LeftoverMark::kTorn);
      store.LeaveMark(2, sorter_testing::LeftoverMark::kHalfRouted);
      store.LeaveMark(3, sorter_testing::LeftoverMark::kHalfRouted);  // its entry: nothing routable
      if (!KilledAtCall(tree, "*", call, kill)) break;
      // Either build finishes it, in turn.
      const Build build = call % 2 == 0 ? Build::kDos : Build::kWindows;
      const auto run = tree.Run(build, {"*"});
      EXPECT_EQ(run.status, 0) << how << call << " " << sorter_testing::ProgramName(build) << "\n" << run.output;
      const AuditFigures figures = store.Audit();
      EXPECT_TRUE(figures.Clean()) << how << call << ":\n" << sorter_testing::Describe(figures);
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(call, kill == Kill::kBeforeACall ? 150 : 30) << how << call;  // each of them a kill point
  }
}

TEST_F(KillPoints, AScanningPassKilledAnywhereIsFinishedWithOneAlertAndNoAttachmentLost) {
  const Lines message = {"101 alice@local", "201 bob@example.com", "801 clean.txt", "802 M0000001.001",
                         "801 virus.txt", "802 M0000001.002", "201 x@nowhere", "201 carol@local",
                         "301 scanned", "900 text"};
  Lines rewritten = message;
  rewritten.erase(rewritten.begin() + 4, rewritten.begin() + 6);
  for (const std::string& text : sorter_testing::kVirusText) rewritten.push_back("900 " + text);
  auto alert = [](const std::string& mark) {
    return CrLf({"101 postmaster@local", "201 postmaster@local", "241 postmaster@local", "301 QEL Virus Alert: scanned",
                 "900 Message from: alice@local", "900 Possible file(s): virus.txt" + mark});
  };
  const std::string failure =
      CrLf({"101 postmaster@local", "201 alice@local", "241 postmaster@local", "301 Delivery Failure: scanned",
            "900 No route found to local post office:", "900 x@nowhere"});
  int call = 1;
  for (;; ++call) {
    ScanTree tree;
    SetComspec();
    tree.WriteScanner(kProbeScanner);
    tree.WriteMessage("M0000001.", message, 3);
    tree.Write("GATES/FILES/M0000001.001", "clean");
    tree.Write("GATES/FILES/M0000001.002", "INFECTED");
    if (!KilledAtCall(tree, "*.", call)) break;
    const Build build = call % 2 == 0 ? Build::kDos : Build::kWindows;
    const auto run = tree.Sort(build, {"*."}, {}, 100);
    const std::string what = "killed at call " + std::to_string(call) + ", then " + sorter_testing::ProgramName(build);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{2}) << what;
    EXPECT_EQ(tree.Index("GATES/LOCAL/M0000001.IDX"), Records{6}) << what;  // the 802 lines are not counted
    EXPECT_EQ(tree.Outstanding("M0000001."), 2) << what;
    EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(rewritten)) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.001")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.002")) << what;
    std::vector<std::string> notices;
    for (const std::string& base : tree.NoticeBases()) {
      notices.push_back(tree.Read("GATES/FILES/" + base + "MSG"));
      EXPECT_EQ(tree.Outstanding(base), 2) << what;
      EXPECT_EQ(tree.Index("GATES/LOCAL/" + base + "IDX"), (Records{2, 3})) << what;
    }
    std::sort(notices.begin(), notices.end());
    // The build that judged the attachment gave the alert its mark.
    const std::vector<std::string> dos = {failure, alert(" ")}, windows = {failure, alert("/D ")};
    EXPECT_TRUE(notices == dos || notices == windows) << what << ": " << notices.size() << " notices";
    for (const std::string& f : tree.Files())
      EXPECT_FALSE(f.ends_with(".PAS") || f.ends_with(".$$$") || f.ends_with(".FLG") || f.starts_with("VIRUSCAN/"))
          << what << ": " << f;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(call, 80);  // each of them a kill point
}
