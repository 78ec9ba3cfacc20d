// A disk that fails as real ones do, injected through the layer's host-call
// table for the lifetime of the object (disk_fault_posix.cpp,
// disk_fault_win32.cpp: the host's own calls and errors).
#pragma once

#include <memory>

namespace testing_support {

enum class DiskFault {
  kFull,        // the first writes fit, every later one fails as on a full disk
  kWriteError,  // every write fails with an I/O error
  kReadError,   // every read fails with an I/O error
  kKilled,      // the first writes reach the disk; at the next the process is killed (SIGKILL), as at that moment
};

class ScopedDiskFault {
 public:
  // writesThatFit: for kFull and kKilled, how many writes still reach the disk.
  explicit ScopedDiskFault(DiskFault fault, int writesThatFit = 0);
  ~ScopedDiskFault();
  ScopedDiskFault(const ScopedDiskFault&) = delete;
  ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

 private:
  struct Replaced;  // the host's read and write calls, replaced
  std::unique_ptr<Replaced> replaced_;
};

}  // namespace testing_support
