#include "platform/sharing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace plat {
namespace {

// The lock bytes of a file lie far beyond any real file size.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFFFFFFFF00LL);
constexpr off_t kGuardByte = kLockBase + 0;
constexpr off_t kHasReadByte = kLockBase + 1;
constexpr off_t kHasWriteByte = kLockBase + 2;
constexpr off_t kDeniesReadByte = kLockBase + 3;
constexpr off_t kDeniesWriteByte = kLockBase + 4;

int LockByte(int fd, int command, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int rc;
  do {
    rc = Host().fcntl_lock(fd, command, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// True when another open file description holds a lock on the byte.
bool OthersHold(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (Host().fcntl_lock(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// The host-wide guard file; -1 when it cannot be opened (then only the
// file's own guard serialises, for opens that can write).
int GuardFile() {
  static const int fd = [] {
    struct stat st {};
    const char* path = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm/qel-share-guard"
                                                                          : "/tmp/qel-share-guard";
    const int f = Host().open(path, O_RDWR | O_CREAT, 0666);
    if (f >= 0) Host().fchmod(f, 0666);  // every user of the machine shares it
    return f;
  }();
  return fd;
}

off_t GuardOffsetFor(const struct stat& st) {
  // splitmix64 of the file's identity; two files that meet on one byte only
  // wait for each other for the moment of an open.
  std::uint64_t x = (static_cast<std::uint64_t>(st.st_dev) << 48) ^ static_cast<std::uint64_t>(st.st_ino);
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return static_cast<off_t>(x & 0x3FFFFFFFFFFFFFFFULL);
}

class Guard {
 public:
  Guard(int fd, const struct stat& st, bool fileGuard) : fd_(fd), fileGuard_(fileGuard), offset_(GuardOffsetFor(st)) {
    if (GuardFile() >= 0) LockByte(GuardFile(), F_OFD_SETLKW, F_WRLCK, offset_);
    if (fileGuard_) fileGuard_ = LockByte(fd_, F_OFD_SETLKW, F_WRLCK, kGuardByte) == 0;
  }
  ~Guard() {
    if (fileGuard_) LockByte(fd_, F_OFD_SETLK, F_UNLCK, kGuardByte);
    if (GuardFile() >= 0) LockByte(GuardFile(), F_OFD_SETLK, F_UNLCK, offset_);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  int fd_;
  bool fileGuard_;
  off_t offset_;
};

}  // namespace

int AcquireSharing(int fd, const struct stat& st, OpenMode mode) {
  const Sharing sharing = mode.sharing();
  const bool deniesRead = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyRead;
  const bool deniesWrite = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyWrite;

  Guard guard(fd, st, mode.writes());
  if ((mode.reads() && OthersHold(fd, kDeniesReadByte)) || (mode.writes() && OthersHold(fd, kDeniesWriteByte)) ||
      (deniesRead && OthersHold(fd, kHasReadByte)) || (deniesWrite && OthersHold(fd, kHasWriteByte)))
    return kAccessDenied;
  const struct {
    bool applies;
    off_t byte;
  } marks[] = {{mode.reads(), kHasReadByte},
               {mode.writes(), kHasWriteByte},
               {deniesRead, kDeniesReadByte},
               {deniesWrite, kDeniesWriteByte}};
  // A file system without locks cannot share; the open goes on unshared, as
  // with a program outside the system.
  for (const auto& mark : marks)
    if (mark.applies) LockByte(fd, F_OFD_SETLK, F_RDLCK, mark.byte);
  return kOk;
}

}  // namespace plat
