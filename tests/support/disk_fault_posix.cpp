#include <cerrno>
#include <csignal>
#include <utility>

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

std::uint64_t g_freeBytes = 0;
int FixedFreeSpace(const char*, struct statvfs* st) {
  *st = {};
  st->f_frsize = 1;
  st->f_bavail = g_freeBytes;
  return 0;
}

std::function<bool(std::size_t)> g_readHook;
ssize_t HookedRead(int fd, void* buffer, std::size_t n) {
  if (!g_readHook(n)) return errno = EIO, -1;
  return plat::RealHost().read(fd, buffer, n);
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

struct ScopedFreeSpace::Replaced {
  plat::ScopedHostCall<int (*)(const char*, struct statvfs*)> freeSpace;
};

ScopedFreeSpace::ScopedFreeSpace(std::uint64_t bytes)
    : replaced_(new Replaced{{&plat::HostCalls::statvfs, FixedFreeSpace}}) {
  g_freeBytes = bytes;
}

ScopedFreeSpace::~ScopedFreeSpace() = default;

struct ScopedReadHook::Replaced {
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read;
};

ScopedReadHook::ScopedReadHook(std::function<bool(std::size_t bytes)> hook)
    : replaced_(new Replaced{{&plat::HostCalls::read, HookedRead}}) {
  g_readHook = std::move(hook);
}

ScopedReadHook::~ScopedReadHook() = default;

}  // namespace testing_support
