/*
 * Supplies the Win32 functions as a constant table, which RealHost() returns, and as a changeable
 * copy behind Host().
 */
#include "platform/host_calls_win32.h"

namespace plat {
namespace {

// Order must follow the struct's fields: ::RemoveDirectoryW and ::DeleteFileW have the same type,
// so the compiler would accept them exchanged.
const HostCalls kReal = {
    ::CreateFileW, ::CloseHandle, ::ReadFile, ::WriteFile, ::SetFilePointerEx, ::SetEndOfFile,
    ::GetFileInformationByHandle, ::SetFileTime, ::FlushFileBuffers, ::LockFileEx, ::UnlockFileEx,
    ::GetFileAttributesExW, ::SetFileAttributesW, ::CreateDirectoryW, ::RemoveDirectoryW, ::DeleteFileW,
    ::MoveFileExW, ::FindFirstFileW, ::FindNextFileW, ::FindClose, ::GetDiskFreeSpaceExW, ::GetLogicalDrives,
    ::GetFullPathNameW, ::GetLongPathNameW, ::GetFinalPathNameByHandleW, ::GetCurrentDirectoryW,
    ::SetCurrentDirectoryW, ::CreateProcessW, ::WaitForSingleObject, ::CreateMutexW, ::ReleaseMutex,
    ::GetExitCodeProcess, ::GetModuleFileNameW,
};

}  // namespace

HostCalls& Host() {
  static HostCalls table = kReal;
  return table;
}

const HostCalls& RealHost() { return kReal; }

}  // namespace plat
