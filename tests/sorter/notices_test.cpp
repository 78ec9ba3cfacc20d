// The notice writer inside one process, where the moment between writing a
// notice and distributing it, and the name search, can be watched.
#include "sorter/notices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "platform/name_lookup.h"
#include "sorter/run_cycle.h"
#include "sorter/sorter_config.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/manual_clock.h"

using plat::HostCalls;
using plat::ScopedHostCall;
using sorter_testing::GatewayTree;

namespace {

using OpenCall = int (*)(const char*, int, mode_t);
using StatCall = int (*)(const char*, struct stat*);

struct HookState {
  std::string statusBeforeDistribution;
  int failedLooks = 0;
  int noticeStatusOpens = 0;
  int otherSorterTakingTheNotice = -1;
};
HookState g_hooks;

// The layer opens a file to read it with flags of its own beside O_RDONLY.
bool IsOpenForReading(int flags) { return (flags & (O_ACCMODE | O_CREAT)) == O_RDONLY; }

std::string HostRead(const std::string& path) {
  std::string bytes(16, '\0');
  const int fd = plat::RealHost().open(path.c_str(), O_RDONLY, 0);
  const ssize_t n = fd >= 0 ? plat::RealHost().read(fd, bytes.data(), bytes.size()) : -1;
  if (fd >= 0) plat::RealHost().close(fd);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

class NoticeWriter : public ::testing::Test {
 protected:
  NoticeWriter() {
    std::filesystem::current_path(tree_.Host(""));
    g_hooks = HookState{};
  }
  GatewayTree tree_;
};

}  // namespace

TEST_F(NoticeWriter, ANoticeWithoutGatesIsWrittenWithTwoRecipientsThenCountedDownAndRemoved) {
  tree_.WriteIni({"QELADMIN=admin@nowhere", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
  tree_.WriteMessage("M0000001.", {"101 alice@nowhere", "201 bob@example.com", "201 x@unknown", "301 s"}, 2);
  // The pass reads the notice: its status file is as it was written.
  ScopedHostCall<OpenCall> hook(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    const int fd = plat::RealHost().open(path, flags, mode);
    const std::string_view p(path);
    if (fd >= 0 && IsOpenForReading(flags) && p.find("/FILES/QEL") != std::string_view::npos && p.ends_with(".MSG") &&
        g_hooks.statusBeforeDistribution.empty())
      g_hooks.statusBeforeDistribution = HostRead(std::string(p.substr(0, p.size() - 3)) + "STA");
    return fd;
  });
  EXPECT_EQ(sorter::RunSorter({"*"}), 0);
  EXPECT_EQ(g_hooks.statusBeforeDistribution, std::string("\0\0\2\0", 4));
  EXPECT_TRUE(tree_.NoticeBases().empty());  // counted down to 0 and removed in the same step
  for (const std::string& f : tree_.Files()) EXPECT_FALSE(f.find("QEL") != std::string::npos && f != "QEL3.INI") << f;
  EXPECT_EQ(tree_.Outstanding("M0000001."), 1);
}

TEST_F(NoticeWriter, ANoticeStaysLockedFromItsCreationToTheEndOfItsDistribution) {
  tree_.WriteIni({"QELADMIN=admin@example.com", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
  tree_.WriteMessage("M0000001.", {"101 alice@example.com", "201 x@unknown"}, 1);
  ScopedHostCall<OpenCall> hook(&HostCalls::open, +[](const char* path, int flags, mode_t mode) {
    const std::string_view p(path);
    const bool notice = p.find("/FILES/QEL") != std::string_view::npos;
    if (notice && p.ends_with(".STA")) ++g_hooks.noticeStatusOpens;
    const int fd = plat::RealHost().open(path, flags, mode);
    if (notice && p.ends_with(".MSG") && IsOpenForReading(flags) && fd >= 0) {
      // The pass reads the notice; another sorter that found it tries to take it.
      plat::DosFile other;
      const std::string status = "Z:" + std::string(p.substr(0, p.size() - 3)) + "STA";
      g_hooks.otherSorterTakingTheNotice = plat::Dos().Open(status, plat::OpenMode(18), other);
    }
    return fd;
  });
  EXPECT_EQ(sorter::RunSorter({"*"}), 0);
  ASSERT_EQ(tree_.NoticeBases().size(), 1u);
  EXPECT_EQ(g_hooks.otherSorterTakingTheNotice, plat::kAccessDenied);
  // Only the other sorter's attempt: the status file came into place open, as
  // the notice's lock, and was never opened again.
  EXPECT_EQ(g_hooks.noticeStatusOpens, 1);
}

TEST_F(NoticeWriter, TwoNoticesInOneHundredthGetTwoNames) {
  tree_.WriteIni({"QELADMIN=admin@example.com", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
  tree_.WriteMessage("M0000001.", {"101 bob@example.com", "201 x@unknown", "301 one"}, 1);
  tree_.WriteMessage("M0000002.", {"101 bob@example.com", "201 y@unknown", "301 two"}, 1);
  testing_support::ManualClock clock(2024, 5, 1, 12, 0, 0);
  EXPECT_EQ(sorter::RunSorter({"*"}), 0);
  const std::vector<std::string> notices = tree_.NoticeBases();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], "QELJLUNW.");  // 12:00:00.00
  EXPECT_EQ(notices[1], "QELJLUNX.");  // the next hundredth
  const std::string first = tree_.Read("GATES/FILES/QELJLUNW.MSG");
  const std::string second = tree_.Read("GATES/FILES/QELJLUNX.MSG");
  EXPECT_NE((first + second).find("301 Delivery Failure: one\r\n900 No route found to local post office:\r\n900 x@unknown"),
            std::string::npos);
  EXPECT_NE((first + second).find("301 Delivery Failure: two\r\n900 No route found to local post office:\r\n900 y@unknown"),
            std::string::npos);
  EXPECT_EQ(tree_.Index("GATES/SMTP/QELJLUNW.IDX"), (std::vector<std::int16_t>{2, 3}));
  EXPECT_EQ(tree_.Index("GATES/SMTP/QELJLUNX.IDX"), (std::vector<std::int16_t>{2, 3}));
}

TEST_F(NoticeWriter, ANameSearchThatKeepsFailingEndsTheRunWithItsCode) {
  tree_.WriteIni({"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
  tree_.WriteMessage("M0000001.", {"101 alice@example.com", "201 x@unknown"}, 1);
  testing_support::ManualClock clock(2024, 5, 1, 12, 0, 0);
  // The store cannot be searched for the notice's name; without events the
  // name cache asks the host for every name, so the search reaches the fault.
  ScopedHostCall<int (*)(int)> noEvents(&HostCalls::inotify_init1, +[](int) {
    errno = EMFILE;
    return -1;
  });
  plat::ResetNameCache();
  ScopedHostCall<StatCall> hook(&HostCalls::stat, +[](const char* path, struct stat* st) {
    if (std::string_view(path).find("/FILES/QEL") != std::string_view::npos &&
        std::string_view(path).ends_with(".MSG")) {
      ++g_hooks.failedLooks;
      errno = EIO;
      return -1;
    }
    return plat::RealHost().stat(path, st);
  });
  try {
    sorter::RunSorter({"M0000001"});
    FAIL() << "the run went on";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), 5);
  }
  EXPECT_EQ(g_hooks.failedLooks, 5);
  EXPECT_LT(clock.elapsedMs(), 1000u);
  EXPECT_TRUE(tree_.NoticeBases().empty());
}
