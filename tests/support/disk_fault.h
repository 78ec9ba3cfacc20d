// A disk that fails as real ones do, injected through the layer's host-call
// table for the lifetime of the object.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "platform/host_calls_posix.h"

namespace testing_support {

enum class DiskFault {
  kFull,        // the first writes fit, every later one fails with ENOSPC
  kWriteError,  // every write fails with EIO
  kReadError,   // every read fails with EIO
  kKilled,      // the first writes reach the disk; at the next the process is killed (SIGKILL), as at that moment
};

class ScopedDiskFault {
 public:
  // writesThatFit: for kFull and kKilled, how many writes still reach the disk.
  explicit ScopedDiskFault(DiskFault fault, int writesThatFit = 0);
  ScopedDiskFault(const ScopedDiskFault&) = delete;
  ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

 private:
  plat::ScopedHostCall<ssize_t (*)(int, const void*, std::size_t)> write_;
  plat::ScopedHostCall<ssize_t (*)(int, void*, std::size_t)> read_;
};

}  // namespace testing_support
