// A disk that fails as real ones do, injected through the layer's host-call
// table for the lifetime of the object.
#pragma once

#include <chrono>
#include <cstddef>
#include <sys/types.h>

#include "platform/host_calls.h"

namespace testing_support {

// A move of bytes between two files inside the kernel (copy_file_range)
// reads and writes: it fails where either fails.
enum class DiskFault {
  kFull,        // the first writes fit, every later one fails with ENOSPC
  kWriteError,  // the first writes succeed, every later one fails with EIO
  kReadError,   // the first reads succeed, every later one fails with EIO
  kKilled,      // the first writes reach the disk; at the next the process is killed (SIGKILL), as at that moment
};

class ScopedDiskFault {
 public:
  // callsThatPass: how many writes (kReadError: reads) still succeed, moves
  // inside the kernel counted among them.
  explicit ScopedDiskFault(DiskFault fault, int callsThatPass = 0);
  ScopedDiskFault(const ScopedDiskFault&) = delete;
  ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

 private:
  plat::ScopedHostCall<ssize_t (*)(int, const void*, std::size_t)> write_;
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read_;
  plat::ScopedHostCall<decltype(plat::HostCalls::copy_file_range)> move_;
};

// A medium that the copy's host blocks (plat::SequentialCopy) come from
// slowly, and that may break: each host block read from it or moved from it
// inside the kernel takes delay first, and from the breaking-th on (1 for the
// first; 0: never) every one fails with EIO. Other reads and writes go on as
// ever. For the lifetime of the object.
class ScopedSlowMedium {
 public:
  explicit ScopedSlowMedium(std::chrono::milliseconds delay, int breaking = 0);
  ScopedSlowMedium(const ScopedSlowMedium&) = delete;
  ScopedSlowMedium& operator=(const ScopedSlowMedium&) = delete;

 private:
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read_;
  plat::ScopedHostCall<decltype(plat::HostCalls::copy_file_range)> move_;
};

}  // namespace testing_support
