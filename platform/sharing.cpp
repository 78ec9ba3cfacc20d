#include "platform/sharing.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace plat {
namespace {

// The mark bytes of a file lie far beyond any real file size. The byte before
// them is the guard that earlier builds took; it is left alone.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFFFFFFFF00LL);
// After it: "has read", "has write", "denies read", "denies write".
constexpr off_t kHasReadByte = kLockBase + 1;
constexpr int kMarkBytes = 4;

// Two opens that take their marks at the same moment both see the other and
// both step back; each tries again after a pause of its own, for at most
// this many rounds, so that one of them gets the file.
constexpr int kRaceRounds = 16;

// The marks of an open as a set of the mark bytes: bit i stands for the
// byte kHasReadByte + i.
using MarkSet = unsigned;
constexpr MarkSet kHasRead = 1U << 0;
constexpr MarkSet kHasWrite = 1U << 1;
constexpr MarkSet kDeniesRead = 1U << 2;
constexpr MarkSet kDeniesWrite = 1U << 3;

// The marks an open holds, and the marks of others that forbid it.
struct Marks {
  MarkSet held;
  MarkSet forbidding;
};

Marks MarksOf(OpenMode mode) {
  const Sharing sharing = mode.sharing();
  const bool deniesRead = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyRead;
  const bool deniesWrite = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyWrite;
  auto set = [](bool reads, bool writes, bool deniesReading, bool deniesWriting) {
    return (reads ? kHasRead : 0) | (writes ? kHasWrite : 0) | (deniesReading ? kDeniesRead : 0) |
           (deniesWriting ? kDeniesWrite : 0);
  };
  return Marks{set(mode.reads(), mode.writes(), deniesRead, deniesWrite),
               set(deniesRead, deniesWrite, mode.reads(), mode.writes())};
}

// A lock on bytes conflicts exactly when one of its bytes does, so a set of
// marks is tested, taken and given back as its runs of adjacent bytes: one
// host call a run instead of one a byte, with the same bytes and lock types
// on the file as marks taken one by one (programs of earlier builds keep
// meeting them). At most two runs: four bytes with a gap.
struct MarkRun {
  off_t start;
  off_t length;
};

int RunsOf(MarkSet marks, MarkRun (&runs)[2]) {
  int count = 0;
  for (int bit = 0; bit < kMarkBytes;) {
    if ((marks & (1U << bit)) == 0) {
      ++bit;
      continue;
    }
    const int first = bit;
    while (bit < kMarkBytes && (marks & (1U << bit)) != 0) ++bit;
    runs[count++] = MarkRun{kHasReadByte + first, bit - first};
  }
  return count;
}

struct flock RangeLock(short type, const MarkRun& run) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = run.start;
  lock.l_len = run.length;
  return lock;
}

int LockCall(int fd, int command, struct flock& lock) {
  int rc;
  do {
    rc = Host().fcntl_lock(fd, command, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

enum class Seen { kFree, kHeld, kNoLocks };

// Whether another open file description holds one of the marks.
Seen OthersHold(int fd, MarkSet marks) {
  MarkRun runs[2];
  const int count = RunsOf(marks, runs);
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_WRLCK, runs[i]);
    if (LockCall(fd, F_OFD_GETLK, lock) != 0) return Seen::kNoLocks;
    if (lock.l_type != F_UNLCK) return Seen::kHeld;
  }
  return Seen::kFree;
}

// Gives back every mark the open holds: one call, since unlocking a byte it
// does not hold changes nothing.
void Release(int fd) {
  struct flock lock = RangeLock(F_UNLCK, MarkRun{kHasReadByte, kMarkBytes});
  LockCall(fd, F_OFD_SETLK, lock);
}

// Takes the marks: kFree when taken; kHeld when a program outside the rules
// holds one of their bytes locked for writing (an open that keeps the rules
// only ever takes shared locks); kNoLocks when the file system keeps none.
Seen Take(int fd, MarkSet marks) {
  MarkRun runs[2];
  const int count = RunsOf(marks, runs);
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_RDLCK, runs[i]);
    if (LockCall(fd, F_OFD_SETLK, lock) != 0) return errno == EAGAIN || errno == EACCES ? Seen::kHeld : Seen::kNoLocks;
  }
  return Seen::kFree;
}

// A pause of 1 to 2^round milliseconds (at most 16), different in every
// process, so that two opens that stepped back do not meet again.
void PauseBeforeRound(int round, int fd) {
  static std::uint32_t state = GetClock().TickMs() * 2654435761U ^ static_cast<std::uint32_t>(fd);
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  const std::uint32_t span = 1U << (round < 4 ? round : 4);
  GetClock().Sleep(1 + state % span);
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
// go on; 5 when a program outside the rules holds one of its bytes, or the
// file system keeps no locks (said once); -1, its marks given back, when it
// met another open's marks.
int TakeAndLook(int fd, const Marks& marks, std::string_view hostPath) {
  const Seen taken = Take(fd, marks.held);
  const Seen seen = taken == Seen::kFree ? OthersHold(fd, marks.forbidding) : taken;
  if (seen == Seen::kFree) return kOk;
  const int error = errno;
  Release(fd);
  errno = error;
  if (taken == Seen::kHeld) return kAccessDenied;
  return seen == Seen::kHeld ? -1 : RefuseUnshareable(fd, hostPath);
}

// The careful way, for an open that met others' marks: an open that an
// existing one forbids is refused at once, without taking marks that could
// stand in a third one's way; two that meet step back and try again.
int AcquireCarefully(int fd, const Marks& marks, std::string_view hostPath) {
  for (int round = 0;; ++round) {
    const Seen before = OthersHold(fd, marks.forbidding);
    if (before == Seen::kNoLocks) return RefuseUnshareable(fd, hostPath);
    if (before == Seen::kHeld) return kAccessDenied;
    // Marks taken after the test may meet an open that tested at the same
    // moment; looking again after the take shows every such open, since
    // whichever of two takes its marks last sees the other's.
    if (const int e = TakeAndLook(fd, marks, hostPath); e >= 0) return e;
    if (round + 1 == kRaceRounds) return kAccessDenied;
    PauseBeforeRound(round, fd);
  }
}

}  // namespace

void NarrowSharing(int fd, OpenMode mode) {
  const MarkSet given = (kHasRead | kHasWrite | kDeniesRead | kDeniesWrite) & ~MarksOf(mode).held;
  MarkRun runs[2];
  const int count = RunsOf(given, runs);
  for (int i = 0; i < count; ++i) {
    struct flock lock = RangeLock(F_UNLCK, runs[i]);
    LockCall(fd, F_OFD_SETLK, lock);
  }
}

int AcquireSharing(int fd, OpenMode mode, std::string_view hostPath) {
  const Marks marks = MarksOf(mode);
  // Most opens meet nobody: their marks taken and the others' looked for
  // once is all the careful way would have done for them too.
  if (const int e = TakeAndLook(fd, marks, hostPath); e >= 0) return e;
  return AcquireCarefully(fd, marks, hostPath);
}

}  // namespace plat
