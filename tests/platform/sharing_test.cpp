/*
 * Checks the DOS sharing rules by holding a file open in one way and then trying to open or create
 * it in another. The holder is a child process, a second DosFile in this process, or a bare lock
 * set with fcntl on the byte offsets where the layer keeps its marks. Expected results come from
 * the sharing table, whose rows follow the order of AllModes. Later tests cover opens that
 * collide, locks from programs outside the rules, and a host whose lock call fails.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/sharing_table.h"

using plat::Access;
using plat::OpenMode;
using plat::Sharing;
using testing_support::ChildProcess;
using testing_support::AllModes;
using testing_support::DosTree;
using testing_support::kExpectedSharing;
using testing_support::ModeName;

namespace {

// The caller owns the holder through the returned pointer and must keep it in a variable: a
// discarded result would end the holder's life before the check it is meant for.
std::unique_ptr<ChildProcess> HoldFile(const std::string& path, OpenMode mode) {
  return testing_support::HoldFile({SHARE_HOLDER}, path, mode);
}

}  // namespace

TEST(Sharing, EveryRowOfTheTableHoldsBetweenTwoProcesses) {
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  for (std::size_t row = 0; row < AllModes().size(); ++row) {
    // A holder lasts for one turn of the loop, because a row describes opens beside this one mode
    // and a holder left from the row before would add its own denials.
    auto holder = HoldFile("C:\\SHARED.DAT", AllModes()[row].mode);
    EXPECT_EQ(testing_support::OpensBeside("C:\\SHARED.DAT"), kExpectedSharing[row]) << "existing open " << AllModes()[row].name;
  }
}

// Each string shows the six bytes in order, R for a shared lock and - for none. Opening for
// reading with deny read gives "-R-R--": byte 1 for the access, byte 3 for the denial, and the
// guard byte at position 0 left unlocked.
TEST(Sharing, TheMarksOnTheFileAreTheBytesAndLockTypesOfEveryBuild) {
  // What another process reads byte by byte: the guard byte of earlier
  // builds, "has read", "has write", "denies read", "denies write", the byte
  // after them. Programs built before and after meet the same locks.
  const char* const kMarks[12] = {
      "-R----", "-R--R-", "-R-R--", "-R-RR-",  // R-DN R-DW R-DR R-DA
      "--R---", "--R-R-", "--RR--", "--RRR-",  // W-DN W-DW W-DR W-DA
      "-RR---", "-RR-R-", "-RRR--", "-RRRR-",  // RW-DN RW-DW RW-DR RW-DA
  };
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  for (std::size_t i = 0; i < AllModes().size(); ++i) {
    plat::DosFile file;
    ASSERT_EQ(plat::Dos().Open("C:\\SHARED.DAT", AllModes()[i].mode, file), plat::kOk) << AllModes()[i].name;
    ChildProcess reader(MARK_READER, {tree.Host("SHARED.DAT")});
    EXPECT_EQ(reader.ReadLine(), kMarks[i]) << AllModes()[i].name;
    EXPECT_EQ(reader.Wait(), 0);
  }
}

TEST(Sharing, MarksTakenOneByteAtATimeMeetTheRulesAsBefore) {
  // The other side as earlier builds took its marks: one shared lock a
  // byte, on an open file description of its own.
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  // Adding 0 to 3 gives the offsets ending in 01 to 04, in the order of marks below. Locks may lie
  // beyond the end of a file, so the four bytes of data are neither covered nor extended.
  constexpr off_t kHasRead = 0x7FFFFFFFFFFFFF01LL;
  for (std::size_t row = 0; row < AllModes().size(); ++row) {
    const OpenMode held = AllModes()[row].mode;
    const int fd = ::open(tree.Host("SHARED.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const bool deniesRead = held.sharing() == Sharing::kDenyAll || held.sharing() == Sharing::kDenyRead;
    const bool deniesWrite = held.sharing() == Sharing::kDenyAll || held.sharing() == Sharing::kDenyWrite;
    // Read-write with deny all sets all four marks; read with deny none sets only the first.
    const bool marks[4] = {held.reads(), held.writes(), deniesRead, deniesWrite};
    for (int byte = 0; byte < 4; ++byte) {
      if (!marks[byte]) continue;
      // The braces zero the whole structure, which matters for l_pid: the F_OFD_ commands fail
      // with EINVAL unless it is 0.
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = kHasRead + byte;
      lock.l_len = 1;
      // The lock belongs to the open file description, not to the process, so it conflicts with
      // opens made through other descriptors here. An ordinary F_SETLK lock would not, and closing
      // any descriptor of the file would drop it.
      ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    }
    EXPECT_EQ(testing_support::OpensBeside("C:\\SHARED.DAT"), kExpectedSharing[row]) << "existing open " << AllModes()[row].name;
    ::close(fd);
  }
}

TEST(Sharing, CompatibilityModeCountsAsDenyNone) {
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  auto holder = HoldFile("C:\\SHARED.DAT", OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  plat::DosFile file;
  EXPECT_EQ(plat::Dos().Open("C:\\SHARED.DAT", OpenMode(Access::kRead, Sharing::kDenyNone), file), plat::kOk);
  file.Close();
  // Refused because the holder has write access, which this open wants to deny; the open above
  // denied nothing and so passed.
  EXPECT_EQ(plat::Dos().Open("C:\\SHARED.DAT", OpenMode(Access::kRead, Sharing::kDenyWrite), file), plat::kAccessDenied);
}

TEST(Sharing, ClosingAndDyingReleaseAtOnce) {
  DosTree tree;
  tree.Write("M.STA", std::string(4, '\0'));
  const OpenMode exclusive(Access::kReadWrite, Sharing::kDenyAll);
  plat::DosFile file;

  auto closer = HoldFile("C:\\M.STA", exclusive);
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", exclusive, file), plat::kAccessDenied);
  closer->WriteLine("close");
  // Waiting for the answer puts the holder's close before the next open; without it the two would
  // race.
  EXPECT_EQ(closer->ReadLine(), "closed");
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", exclusive, file), plat::kOk);
  // This process must let go first, or its own exclusive open would keep the next holder out.
  file.Close();

  auto victim = HoldFile("C:\\M.STA", exclusive);
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", exclusive, file), plat::kAccessDenied);
  // The victim never reaches its own Close, so the release has to come from the kernel dropping
  // the locks of a dead process.
  victim->Kill();
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", exclusive, file), plat::kOk);
}

TEST(Sharing, TwoOpensOfOneProcessFollowTheRulesToo) {
  DosTree tree;
  tree.Write("X.IDX", "");
  const OpenMode exclusive(Access::kReadWrite, Sharing::kDenyAll);
  plat::DosFile first, second;
  ASSERT_EQ(plat::Dos().Open("C:\\X.IDX", exclusive, first), plat::kOk);
  EXPECT_EQ(plat::Dos().Open("C:\\X.IDX", OpenMode(Access::kRead, Sharing::kDenyNone), second), plat::kAccessDenied);
}

TEST(Sharing, ADeniedCreateLeavesTheFileAsItWas) {
  // A create empties the file, so it is a write whatever access it asks for.
  for (const OpenMode create :
       {OpenMode(Access::kReadWrite, Sharing::kDenyAll), OpenMode(Access::kRead, Sharing::kDenyNone)}) {
    DosTree tree;
    // The explicit length keeps the zero byte, at which a plain C string would end.
    tree.Write("INDEX.IDX", std::string("\x01\x00", 2));
    // This holder denies only writing, so a plain open with the second mode, read and deny none,
    // would be compatible with it. That case therefore fails only because creating counts as
    // writing.
    auto holder = HoldFile("C:\\INDEX.IDX", OpenMode(Access::kRead, Sharing::kDenyWrite));
    plat::DosFile file;
    EXPECT_EQ(plat::Dos().Create("C:\\INDEX.IDX", create, file), plat::kAccessDenied) << int{create.value};
    EXPECT_EQ(tree.Read("INDEX.IDX"), std::string("\x01\x00", 2)) << int{create.value};
  }
}

TEST(Sharing, OpensThatMeetAtOneMomentNeverBothGetWhatTheRulesForbid) {
  // Eight readers that each deny all, started together, where no host-wide
  // directory would hold a guard file for them.
  DosTree tree;
  tree.Write("M.STA", std::string(2, '\0'));
  for (int round = 0; round < 30; ++round) {
    std::vector<std::unique_ptr<ChildProcess>> racers;
    for (int i = 0; i < 8; ++i) {
      racers.push_back(
          std::make_unique<ChildProcess>(SHARE_HOLDER, std::vector<std::string>{"C:\\M.STA", "0x10", "--race"}));
      // All eight must be started and waiting before the first "go", so that process start-up does
      // not spread the opens out.
      ASSERT_EQ(racers.back()->ReadLine(), "ready");
    }
    for (auto& racer : racers) racer->WriteLine("go");
    int opened = 0;
    for (auto& racer : racers) {
      // The winner keeps the file until its input ends, so a slow racer cannot succeed merely
      // because an earlier one has finished.
      const std::string result = racer->ReadLine();
      if (result == "opened") ++opened;
      else EXPECT_EQ(result, "failed 5") << "round " << round;
    }
    // Zero would mean that the racers all refused one another, two or more that the check and the
    // marking were not one step.
    EXPECT_EQ(opened, 1) << "round " << round;
  }
}

TEST(Sharing, NoLockOfAnotherProgramMakesAnOpenWait) {
  const OpenMode exclusive(Access::kReadWrite, Sharing::kDenyAll), reading(Access::kRead, Sharing::kDenyNone);
  struct Case {
    const char* what;
    off_t byte;  // locked exclusively by a program outside the rules
    OpenMode mode;
    int code;
  } cases[] = {
      {"the guard byte of earlier builds", 0x7FFFFFFFFFFFFF00LL, exclusive, plat::kOk},
      {"the mark 'has read'", 0x7FFFFFFFFFFFFF01LL, exclusive, plat::kAccessDenied},
      {"the mark 'denies write'", 0x7FFFFFFFFFFFFF04LL, exclusive, plat::kAccessDenied},
      // A byte the open would mark but never looks at in others: the file is
      // held, the file system keeps locks, and nothing says otherwise.
      {"the mark 'has read', to a reader", 0x7FFFFFFFFFFFFF01LL, reading, plat::kAccessDenied},
  };
  for (const Case& c : cases) {
    DosTree tree;
    tree.Write("M.STA", "");
    const int fd = ::open(tree.Host("M.STA").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    // An exclusive lock conflicts even with the shared locks that the layer uses as marks, so a
    // byte locked here can be neither marked nor found free.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = c.byte;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    ::alarm(10);  // an open that waited would end the test here
    testing::internal::CaptureStderr();
    plat::DosFile file;
    EXPECT_EQ(plat::Dos().Open("C:\\M.STA", c.mode, file), c.code) << c.what;
    // A refusal caused by a held byte must stay silent; the message about missing locks belongs to
    // the failure tested below.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    ::alarm(0);
    ::close(fd);
  }
}

TEST(Sharing, AFileSystemWithoutLocksRefusesOpensAndSaysSo) {
  DosTree tree;
  tree.Write("M.STA", "");
  // The plus sign turns the lambda, which captures nothing, into the plain function pointer that
  // the table of host calls holds.
  plat::ScopedHostCall noLocks(&plat::HostCalls::fcntl_lock, +[](int, int, struct flock*) -> int {
    errno = ENOLCK;
    return -1;
  });
  testing::internal::CaptureStderr();
  plat::DosFile file;
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", OpenMode(Access::kRead, Sharing::kDenyNone), file), plat::kAccessDenied);
  EXPECT_EQ(plat::Dos().Create("C:\\NEW.STA", OpenMode(Access::kReadWrite, Sharing::kDenyAll), file),
            plat::kAccessDenied);
  const std::string note = testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find("File sharing is not available for " + tree.Host("M.STA")), std::string::npos) << note;
  // Both files lie in the same tree, so the refused create adds no second message, and the one
  // printed names the file opened first.
  EXPECT_EQ(note.find("NEW.STA"), std::string::npos) << "told once for each file system: " << note;
}
