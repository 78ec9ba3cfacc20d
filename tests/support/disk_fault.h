// A disk that fails as real ones do, injected through the layer's host-call
// table for the lifetime of the object (disk_fault_posix.cpp,
// disk_fault_win32.cpp: the host's own calls and errors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Each host read of a file asks the hook first, with the bytes it asks for:
// the hook may take its time (a slow medium); false fails that read with an
// I/O error. For the lifetime of the object.
class ScopedReadHook {
 public:
  explicit ScopedReadHook(std::function<bool(std::size_t bytes)> hook);
  ~ScopedReadHook();
  ScopedReadHook(const ScopedReadHook&) = delete;
  ScopedReadHook& operator=(const ScopedReadHook&) = delete;

 private:
  struct Replaced;  // the host's read call, replaced
  std::unique_ptr<Replaced> replaced_;
};

}  // namespace testing_support
