#include "platform/sharing.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/dos_error.h"
#include "platform/host_calls_posix.h"
#include "platform/sharing_marks.h"

namespace plat {
namespace {

struct flock RangeLock(short type, const MarkRun& run) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(run.start);
  lock.l_len = static_cast<off_t>(run.length);
  return lock;
}

int LockCall(int fd, int command, struct flock& lock) {
  int rc;
  do {
    rc = Host().fcntl_lock(fd, command, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// What another open file description holds on mark bytes: nothing; a mark
// (a shared lock); or a lock for writing, which no open of this build takes:
// an open of the Win32 build testing the byte at this moment (it tests by an
// exclusive lock, which under Wine is the host's lock), or a program outside
// the rules.
enum class Seen { kFree, kMarked, kTesting, kNoLocks };

Seen OthersHold(int fd, MarkSet marks) {
  MarkRun runs[2];
  const int count = RunsOf(marks, runs);
  Seen seen = Seen::kFree;
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_WRLCK, runs[i]);
    if (LockCall(fd, F_OFD_GETLK, lock) != 0) return Seen::kNoLocks;
    if (lock.l_type == F_RDLCK) return Seen::kMarked;
    if (lock.l_type == F_WRLCK) seen = Seen::kTesting;
  }
  return seen;
}

// Gives back every mark the open holds: one call, since unlocking a byte it
// does not hold changes nothing.
void Release(int fd) {
  struct flock lock = RangeLock(F_UNLCK, MarkRun{kHasReadByte, kMarkBytes});
  LockCall(fd, F_OFD_SETLK, lock);
}

// Takes the marks: kFree when taken; kTesting when one of their bytes is
// locked for writing (only a test of the Win32 build, or a program outside
// the rules, holds such a lock); kNoLocks when the file system keeps none.
Seen Take(int fd, MarkSet marks) {
  MarkRun runs[2];
  const int count = RunsOf(marks, runs);
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_RDLCK, runs[i]);
    if (LockCall(fd, F_OFD_SETLK, lock) != 0)
      return errno == EAGAIN || errno == EACCES ? Seen::kTesting : Seen::kNoLocks;
  }
  return Seen::kFree;
}

// A file system that keeps no locks cannot keep the rules; the open is
// refused rather than made unshared, and the administrator is told once for
// each file system.
int RefuseUnshareable(int fd, std::string_view hostPath) {
  const int error = errno;
  struct stat st {};
  static std::set<dev_t> told;
  if (Host().fstat(fd, &st) == 0 && told.insert(st.st_dev).second)
    std::fprintf(stderr, "File sharing is not available for %.*s (%s): it is not opened\n",
                 static_cast<int>(hostPath.size()), hostPath.data(), std::strerror(error));
  return kAccessDenied;
}

// Takes the open's marks and looks for others' that forbid it. 0 when it may
// go on; 5 when the file system keeps no locks (said once); -1, its marks
// given back, when it met another open's marks or a test.
int TakeAndLook(int fd, const Marks& marks, std::string_view hostPath) {
  const Seen taken = Take(fd, marks.held);
  const Seen seen = taken == Seen::kFree ? OthersHold(fd, marks.forbidding) : taken;
  if (seen == Seen::kFree) return kOk;
  const int error = errno;
  Release(fd);
  errno = error;
  return seen == Seen::kNoLocks ? RefuseUnshareable(fd, hostPath) : -1;
}

// The careful way, for an open that met others' marks: an open that an
// existing one forbids is refused at once, without taking marks that could
// stand in a third one's way; two that meet step back and try again, as
// does one that meets a test of the Win32 build, which ends at once (a lock
// for writing that stays, a program outside the rules, refuses the open
// after the rounds).
int AcquireCarefully(int fd, const Marks& marks, std::string_view hostPath) {
  for (int round = 0;; ++round) {
    const Seen before = OthersHold(fd, marks.forbidding);
    if (before == Seen::kNoLocks) return RefuseUnshareable(fd, hostPath);
    if (before == Seen::kMarked) return kAccessDenied;
    // Marks taken after the test may meet an open that tested at the same
    // moment; looking again after the take shows every such open, since
    // whichever of two takes its marks last sees the other's.
    if (before == Seen::kFree)
      if (const int e = TakeAndLook(fd, marks, hostPath); e >= 0) return e;
    if (round + 1 == kRaceRounds) return kAccessDenied;
    PauseBeforeRound(round, static_cast<std::uintptr_t>(fd));
  }
}

}  // namespace

void NarrowSharing(HostHandle handle, OpenMode from, OpenMode to) {
  const MarkSet given = MarksOf(from).held & ~MarksOf(to).held;
  MarkRun runs[2];
  const int count = RunsOf(given, runs);
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_UNLCK, runs[i]);
    LockCall(static_cast<int>(handle), F_OFD_SETLK, lock);
  }
}

int AcquireSharing(HostHandle handle, OpenMode mode, std::string_view hostPath) {
  const int fd = static_cast<int>(handle);
  const Marks marks = MarksOf(mode);
  // Most opens meet nobody: their marks taken and the others' looked for
  // once is all the careful way would have done for them too.
  if (const int e = TakeAndLook(fd, marks, hostPath); e >= 0) return e;
  return AcquireCarefully(fd, marks, hostPath);
}

}  // namespace plat
