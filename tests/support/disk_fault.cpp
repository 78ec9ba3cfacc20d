/*
 * Builds a ScopedDiskFault from replacement write and read functions: the constructor picks one of
 * each for the chosen fault, or the real host's call where that side is to work. The replacements
 * are plain functions without state of their own, so the count of writes still allowed is a
 * file-wide variable.
 */
#include "tests/support/disk_fault.h"

#include <cerrno>
#include <csignal>

namespace testing_support {
namespace {

int g_writesThatFit = 0;

ssize_t WriteUntilFull(int fd, const void* buffer, std::size_t n) {
  // With a count of 2, two writes pass and the third fails.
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

ScopedDiskFault::ScopedDiskFault(DiskFault fault, int writesThatFit)
    : write_(&plat::HostCalls::write, fault == DiskFault::kFull         ? WriteUntilFull
                                      : fault == DiskFault::kKilled     ? WriteUntilKilled
                                      : fault == DiskFault::kWriteError ? FailingWrite
                                                                        : plat::RealHost().write),
      read_(&plat::HostCalls::read, fault == DiskFault::kReadError ? FailingRead : plat::RealHost().read) {
  g_writesThatFit = writesThatFit;
}

}  // namespace testing_support
