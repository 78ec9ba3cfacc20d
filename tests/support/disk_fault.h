// A disk that fails as real ones do, injected through the layer's host-call
// table for the lifetime of the object (disk_fault_posix.cpp,
// disk_fault_win32.cpp: the host's own calls and errors).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace testing_support {

// A move of bytes between two files inside the kernel (copy_file_range, on
// POSIX) reads and writes: it fails where either fails.
enum class DiskFault {
  kFull,        // the first writes fit, every later one fails as on a full disk
  kWriteError,  // the first writes succeed, every later one fails with an I/O error
  kReadError,   // the first reads succeed, every later one fails with an I/O error
  kKilled,      // the first writes reach the disk; at the next the process is killed (SIGKILL), as at that moment
};

class ScopedDiskFault {
 public:
  // callsThatPass: how many writes (kReadError: reads) still succeed, moves
  // inside the kernel counted among them.
  explicit ScopedDiskFault(DiskFault fault, int callsThatPass = 0);
  ~ScopedDiskFault();
  ScopedDiskFault(const ScopedDiskFault&) = delete;
  ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;

 private:
  struct Replaced;  // the host's read, write and move calls, replaced
  std::unique_ptr<Replaced> replaced_;
};

// Every drive reports this many bytes free, for the lifetime of the object.
class ScopedFreeSpace {
 public:
  explicit ScopedFreeSpace(std::uint64_t bytes);
  ~ScopedFreeSpace();
  ScopedFreeSpace(const ScopedFreeSpace&) = delete;
  ScopedFreeSpace& operator=(const ScopedFreeSpace&) = delete;

 private:
  struct Replaced;  // the host's free-space call, replaced
  std::unique_ptr<Replaced> replaced_;
};

// A medium that the copy's host blocks (plat::SequentialCopy) come from
// slowly, and that may break: each host block read from it or moved from it
// inside the kernel takes delay first, and from the breaking-th on (1 for the
// first; 0: never) every one fails with an I/O error. Other reads and writes
// go on as ever. For the lifetime of the object.
class ScopedSlowMedium {
 public:
  explicit ScopedSlowMedium(std::chrono::milliseconds delay, int breaking = 0);
  ~ScopedSlowMedium();
  ScopedSlowMedium(const ScopedSlowMedium&) = delete;
  ScopedSlowMedium& operator=(const ScopedSlowMedium&) = delete;

 private:
  struct Replaced;  // the host's read (and move) calls, replaced
  std::unique_ptr<Replaced> replaced_;
};

}  // namespace testing_support
