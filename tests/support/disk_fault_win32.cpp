#include <utility>

#include "platform/win32_host.h"
#include "tests/support/disk_fault.h"

namespace testing_support {
namespace {

using WriteCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using ReadCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

int g_writesThatFit = 0;

BOOL WINAPI Fail(LPDWORD moved, DWORD error) {
  *moved = 0;
  SetLastError(error);
  return FALSE;
}

BOOL WINAPI WriteUntilFull(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD put, LPOVERLAPPED at) {
  if (g_writesThatFit-- > 0) return plat::RealHost().WriteFile(file, buffer, n, put, at);
  return Fail(put, ERROR_DISK_FULL);
}

BOOL WINAPI WriteUntilKilled(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD put, LPOVERLAPPED at) {
  if (g_writesThatFit-- > 0) return plat::RealHost().WriteFile(file, buffer, n, put, at);
  TerminateProcess(GetCurrentProcess(), 128 + 9);  // the status a SIGKILL gives
  return Fail(put, ERROR_WRITE_FAULT);
}

BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD put, LPOVERLAPPED) { return Fail(put, ERROR_WRITE_FAULT); }

BOOL WINAPI FailingRead(HANDLE, LPVOID, DWORD, LPDWORD got, LPOVERLAPPED) { return Fail(got, ERROR_READ_FAULT); }

using FreeSpaceCall = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
std::uint64_t g_freeBytes = 0;
BOOL WINAPI FixedFreeSpace(LPCWSTR, PULARGE_INTEGER forCaller, PULARGE_INTEGER total, PULARGE_INTEGER free) {
  for (PULARGE_INTEGER value : {forCaller, total, free})
    if (value != nullptr) value->QuadPart = g_freeBytes;
  return TRUE;
}

std::function<bool(std::size_t)> g_readHook;
BOOL WINAPI HookedRead(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, LPOVERLAPPED at) {
  if (!g_readHook(n)) return Fail(got, ERROR_READ_FAULT);
  return plat::RealHost().ReadFile(file, buffer, n, got, at);
}

}  // namespace

struct ScopedDiskFault::Replaced {
  plat::ScopedHostCall<WriteCall> write;
  plat::ScopedHostCall<ReadCall> read;
};

WriteCall WriteOf(DiskFault fault) {
  switch (fault) {
    case DiskFault::kFull: return WriteUntilFull;
    case DiskFault::kKilled: return WriteUntilKilled;
    case DiskFault::kWriteError: return FailingWrite;
    default: return plat::RealHost().WriteFile;
  }
}

ScopedDiskFault::ScopedDiskFault(DiskFault fault, int writesThatFit)
    : replaced_(new Replaced{{&plat::HostCalls::WriteFile, WriteOf(fault)},
                             {&plat::HostCalls::ReadFile,
                              fault == DiskFault::kReadError ? FailingRead : plat::RealHost().ReadFile}}) {
  g_writesThatFit = writesThatFit;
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

struct ScopedReadHook::Replaced {
  plat::ScopedHostCall<ReadCall> read;
};

ScopedReadHook::ScopedReadHook(std::function<bool(std::size_t bytes)> hook)
    : replaced_(new Replaced{{&plat::HostCalls::ReadFile, HookedRead}}) {
  g_readHook = std::move(hook);
}

ScopedReadHook::~ScopedReadHook() = default;

}  // namespace testing_support
