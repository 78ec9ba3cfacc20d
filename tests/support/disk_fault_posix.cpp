#include <cerrno>
#include <csignal>

#include "platform/host_calls_posix.h"
#include "tests/support/disk_fault.h"

namespace testing_support {
namespace {

int g_writesThatFit = 0;

ssize_t WriteUntilFull(int fd, const void* buffer, std::size_t n) {
  if (g_writesThatFit-- > 0) return plat::RealHost().write(fd, buffer, n);
  errno = ENOSPC;
  return -1;
}

ssize_t WriteUntilKilled(int fd, const void* buffer, std::size_t n) {
  if (g_writesThatFit-- > 0) return plat::RealHost().write(fd, buffer, n);
  ::raise(SIGKILL);
  return -1;
}

ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = EIO;
  return -1;
}

ssize_t FailingRead(int, void*, std::size_t) {
  errno = EIO;
  return -1;
}

}  // namespace

struct ScopedDiskFault::Replaced {
  plat::ScopedHostCall<ssize_t (*)(int, const void*, std::size_t)> write;
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read;
};

ScopedDiskFault::ScopedDiskFault(DiskFault fault, int writesThatFit)
    : replaced_(new Replaced{{&plat::HostCalls::write, fault == DiskFault::kFull         ? WriteUntilFull
                                                       : fault == DiskFault::kKilled     ? WriteUntilKilled
                                                       : fault == DiskFault::kWriteError ? FailingWrite
                                                                                         : plat::RealHost().write},
                             {&plat::HostCalls::read,
                              fault == DiskFault::kReadError ? FailingRead : plat::RealHost().read}}) {
  g_writesThatFit = writesThatFit;
}

ScopedDiskFault::~ScopedDiskFault() = default;

}  // namespace testing_support
