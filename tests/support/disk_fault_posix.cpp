/*
 * Makes POSIX file calls fail, report a fixed free space or run slowly by putting functions of its
 * own into the host-call table while a scoped object lives. Each constructor installs the
 * functions and then sets the file-wide variables they consult, since plain function pointers
 * carry no state; two objects of one class at once would therefore share their settings. Reads,
 * writes and moves that are to succeed go on to plat::RealHost().
 */
#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/host_calls_posix.h"
#include "platform/sequential_copy.h"
#include "tests/support/disk_fault.h"

namespace testing_support {
namespace {

using MoveCall = decltype(plat::HostCalls::copy_file_range);

DiskFault g_fault = DiskFault::kFull;
int g_callsThatPass = 0;

// Whether the next faulted call fails; what it does then.
bool Fails() { return g_callsThatPass-- <= 0; }
ssize_t Failure() {
  // SIGKILL cannot be caught, so no later statement of the process runs and no buffer is flushed.
  if (g_fault == DiskFault::kKilled) ::raise(SIGKILL);
  errno = g_fault == DiskFault::kFull ? ENOSPC : EIO;
  return -1;
}

ssize_t FaultyWrite(int fd, const void* buffer, std::size_t n) {
  return Fails() ? Failure() : plat::RealHost().write(fd, buffer, n);
}

ssize_t FaultyRead(int fd, void* buffer, std::size_t n) {
  return Fails() ? Failure() : plat::RealHost().read(fd, buffer, n);
}

ssize_t FaultyMove(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n, unsigned flags) {
  return Fails() ? Failure() : plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n, flags);
}

std::uint64_t g_freeBytes = 0;
int FixedFreeSpace(const char*, struct statvfs* st) {
  *st = {};
  // With a fragment size of 1, f_bavail is a number of bytes.
  st->f_frsize = 1;
  st->f_bavail = g_freeBytes;
  return 0;
}

std::chrono::milliseconds g_delay{0};
int g_breaking = 0, g_hostBlocks = 0;

// Whether a host call that asks for n bytes, a host block of the copy, fails.
bool MediumFails(std::size_t n) {
  // The copy's calls are known only by their size, so others pass without delay and uncounted.
  if (n != plat::SequentialCopy::kDefaultHostBlock) return false;
  std::this_thread::sleep_for(g_delay);
  // With g_breaking 3, blocks 1 and 2 pass and the third and later ones fail; with 0 nothing is
  // counted.
  return g_breaking > 0 && ++g_hostBlocks >= g_breaking;
}

ssize_t MediumRead(int fd, void* buffer, std::size_t n) {
  if (MediumFails(n)) return errno = EIO, -1;
  return plat::RealHost().read(fd, buffer, n);
}

ssize_t MediumMove(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n, unsigned flags) {
  if (MediumFails(n)) return errno = EIO, -1;
  return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n, flags);
}

}  // namespace

struct ScopedDiskFault::Replaced {
  plat::ScopedHostCall<ssize_t (*)(int, const void*, std::size_t)> write;
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read;
  plat::ScopedHostCall<MoveCall> move;
};

// copy_file_range is replaced for every fault, as it both reads and writes; the plain calls are
// replaced only on the failing side, and the replaced ones draw on one count.
ScopedDiskFault::ScopedDiskFault(DiskFault fault, int callsThatPass)
    : replaced_(new Replaced{
          {&plat::HostCalls::write, fault == DiskFault::kReadError ? plat::RealHost().write : FaultyWrite},
          {&plat::HostCalls::read, fault == DiskFault::kReadError ? FaultyRead : plat::RealHost().read},
          {&plat::HostCalls::copy_file_range, FaultyMove}}) {
  g_fault = fault;
  g_callsThatPass = callsThatPass;
}

// Defaulted here because unique_ptr needs the complete Replaced to delete it.
ScopedDiskFault::~ScopedDiskFault() = default;

struct ScopedFreeSpace::Replaced {
  plat::ScopedHostCall<int (*)(const char*, struct statvfs*)> freeSpace;
};

ScopedFreeSpace::ScopedFreeSpace(std::uint64_t bytes)
    : replaced_(new Replaced{{&plat::HostCalls::statvfs, FixedFreeSpace}}) {
  g_freeBytes = bytes;
}

ScopedFreeSpace::~ScopedFreeSpace() = default;

struct ScopedSlowMedium::Replaced {
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read;
  plat::ScopedHostCall<MoveCall> move;
};

ScopedSlowMedium::ScopedSlowMedium(std::chrono::milliseconds delay, int breaking)
    : replaced_(new Replaced{{&plat::HostCalls::read, MediumRead}, {&plat::HostCalls::copy_file_range, MediumMove}}) {
  g_delay = delay;
  g_breaking = breaking;
  g_hostBlocks = 0;
}

ScopedSlowMedium::~ScopedSlowMedium() = default;

}  // namespace testing_support
