/*
 * Replaces Win32 file and free-space calls in the host-call table with functions that report
 * failure the Win32 way, FALSE plus a last-error code. Each scoped object's constructor installs
 * its functions, then fills the file-wide settings they read; a read or write that is not to fail
 * is passed with its arguments unchanged to plat::RealHost(). A disk fault replaces either the
 * read or the write call, so its count concerns that one alone.
 */
#include <thread>

#include "platform/sequential_copy.h"
#include "platform/win32_host.h"
#include "tests/support/disk_fault.h"

namespace testing_support {
namespace {

using WriteCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using ReadCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

DiskFault g_fault = DiskFault::kFull;
// Counts down at each replaced call: from 1, the first call passes and the second fails; from 0,
// the first one already fails.
int g_callsThatPass = 0;

// Zeroes the byte count as well, so a caller that looks at it sees nothing moved; moved must not
// be null.
BOOL WINAPI Fail(LPDWORD moved, DWORD error) {
  *moved = 0;
  SetLastError(error);
  return FALSE;
}

// Whether the next faulted call fails; what it does then.
bool Fails() { return g_callsThatPass-- <= 0; }
BOOL WINAPI Failure(LPDWORD moved) {
  if (g_fault == DiskFault::kKilled) TerminateProcess(GetCurrentProcess(), 128 + 9);  // the status a SIGKILL gives
  if (g_fault == DiskFault::kFull) return Fail(moved, ERROR_DISK_FULL);
  return Fail(moved, g_fault == DiskFault::kReadError ? ERROR_READ_FAULT : ERROR_WRITE_FAULT);
}

BOOL WINAPI FaultyWrite(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD put, LPOVERLAPPED at) {
  return Fails() ? Failure(put) : plat::RealHost().WriteFile(file, buffer, n, put, at);
}

BOOL WINAPI FaultyRead(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, LPOVERLAPPED at) {
  return Fails() ? Failure(got) : plat::RealHost().ReadFile(file, buffer, n, got, at);
}

using FreeSpaceCall = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
std::uint64_t g_freeBytes = 0;
BOOL WINAPI FixedFreeSpace(LPCWSTR, PULARGE_INTEGER forCaller, PULARGE_INTEGER total, PULARGE_INTEGER free) {
  // A caller may pass null for a figure it does not want; the others get the same value.
  for (PULARGE_INTEGER value : {forCaller, total, free})
    if (value != nullptr) value->QuadPart = g_freeBytes;
  return TRUE;
}

std::chrono::milliseconds g_delay{0};
int g_breaking = 0, g_hostBlocks = 0;

BOOL WINAPI MediumRead(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, LPOVERLAPPED at) {
  // The request size alone marks a block of the copy; other reads skip both delay and count.
  if (n == plat::SequentialCopy::kDefaultHostBlock) {
    std::this_thread::sleep_for(g_delay);
    if (g_breaking > 0 && ++g_hostBlocks >= g_breaking) return Fail(got, ERROR_READ_FAULT);
  }
  return plat::RealHost().ReadFile(file, buffer, n, got, at);
}

}  // namespace

struct ScopedDiskFault::Replaced {
  plat::ScopedHostCall<WriteCall> write;
  plat::ScopedHostCall<ReadCall> read;
};

ScopedDiskFault::ScopedDiskFault(DiskFault fault, int callsThatPass)
    : replaced_(new Replaced{
          {&plat::HostCalls::WriteFile, fault == DiskFault::kReadError ? plat::RealHost().WriteFile : FaultyWrite},
          {&plat::HostCalls::ReadFile, fault == DiskFault::kReadError ? FaultyRead : plat::RealHost().ReadFile}}) {
  g_fault = fault;
  g_callsThatPass = callsThatPass;
}

ScopedDiskFault::~ScopedDiskFault() = default;

struct ScopedFreeSpace::Replaced {
  plat::ScopedHostCall<FreeSpaceCall> freeSpace;
};

ScopedFreeSpace::ScopedFreeSpace(std::uint64_t bytes)
    : replaced_(new Replaced{{&plat::HostCalls::GetDiskFreeSpaceExW, FixedFreeSpace}}) {
  g_freeBytes = bytes;
}

ScopedFreeSpace::~ScopedFreeSpace() = default;

struct ScopedSlowMedium::Replaced {
  plat::ScopedHostCall<ReadCall> read;
};

ScopedSlowMedium::ScopedSlowMedium(std::chrono::milliseconds delay, int breaking)
    : replaced_(new Replaced{{&plat::HostCalls::ReadFile, MediumRead}}) {
  g_delay = delay;
  g_breaking = breaking;
  // A fresh count, so blocks read under an earlier object do not bring the break forward.
  g_hostBlocks = 0;
}

ScopedSlowMedium::~ScopedSlowMedium() = default;

}  // namespace testing_support
