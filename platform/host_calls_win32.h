// The host-call table of the Win32 build (host_calls.h). Entries keep the
// Win32 signatures; they fail as Win32 does, with the reason in
// GetLastError(). A test's replacement sets it with SetLastError.
#pragma once

#include <windows.h>

// The layer has functions of these names; the ANSI-or-Unicode macros of
// windows.h would rename them.
#undef CreateFile
#undef CreateProcess
#undef GetCurrentDirectory
#undef SetCurrentDirectory
#undef RemoveDirectory
#undef ShellExecute
#undef GetWindowsDirectory

#include "platform/host_calls.h"

namespace plat {

struct HostCalls {
  HANDLE(WINAPI* CreateFileW)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model);  // open or create a file
  BOOL(WINAPI* CloseHandle)(HANDLE handle);                                  // close a file or process
  BOOL(WINAPI* ReadFile)(HANDLE file, LPVOID buffer, DWORD n, LPDWORD got, LPOVERLAPPED at);
  BOOL(WINAPI* WriteFile)(HANDLE file, LPCVOID buffer, DWORD n, LPDWORD put, LPOVERLAPPED at);
  BOOL(WINAPI* SetFilePointerEx)(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER now, DWORD method);
  BOOL(WINAPI* SetEndOfFile)(HANDLE file);                                   // cut a file at its position
  BOOL(WINAPI* GetFileInformationByHandle)(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);  // status of an open file
  BOOL(WINAPI* SetFileTime)(HANDLE file, const FILETIME* created, const FILETIME* accessed,
                            const FILETIME* written);                       // time stamps of an open file
  BOOL(WINAPI* FlushFileBuffers)(HANDLE file);                               // make a replacement durable
  BOOL(WINAPI* LockFileEx)(HANDLE file, DWORD flags, DWORD reserved, DWORD lengthLow, DWORD lengthHigh,
                           LPOVERLAPPED at);                                // the marks of the sharing rules
  BOOL(WINAPI* UnlockFileEx)(HANDLE file, DWORD reserved, DWORD lengthLow, DWORD lengthHigh, LPOVERLAPPED at);
  BOOL(WINAPI* GetFileAttributesExW)(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);  // status of a path
  BOOL(WINAPI* SetFileAttributesW)(LPCWSTR path, DWORD attributes);          // DOS attributes
  BOOL(WINAPI* CreateDirectoryW)(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
  BOOL(WINAPI* RemoveDirectoryW)(LPCWSTR path);
  BOOL(WINAPI* DeleteFileW)(LPCWSTR path);
  BOOL(WINAPI* MoveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);         // rename and replace
  HANDLE(WINAPI* FindFirstFileW)(LPCWSTR pattern, LPWIN32_FIND_DATAW found);  // directory listing
  BOOL(WINAPI* FindNextFileW)(HANDLE search, LPWIN32_FIND_DATAW found);
  BOOL(WINAPI* FindClose)(HANDLE search);
  BOOL(WINAPI* GetDiskFreeSpaceExW)(LPCWSTR root, PULARGE_INTEGER forCaller, PULARGE_INTEGER total,
                                    PULARGE_INTEGER free);                  // free space of a drive
  DWORD(WINAPI* GetLogicalDrives)();                                         // the system's drives
  DWORD(WINAPI* GetFullPathNameW)(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* name);  // a map's directories
  DWORD(WINAPI* GetLongPathNameW)(LPCWSTR path, LPWSTR buffer, DWORD size);  // names as the disk spells them
  DWORD(WINAPI* GetFinalPathNameByHandleW)(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags);  // links resolved
  DWORD(WINAPI* GetCurrentDirectoryW)(DWORD size, LPWSTR buffer);
  BOOL(WINAPI* SetCurrentDirectoryW)(LPCWSTR path);
  BOOL(WINAPI* CreateProcessW)(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES process,
                               LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags, LPVOID environment,
                               LPCWSTR workDir, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION started);
  DWORD(WINAPI* WaitForSingleObject)(HANDLE object, DWORD ms);               // wait for a child's end, take a mutex
  HANDLE(WINAPI* CreateMutexW)(LPSECURITY_ATTRIBUTES security, BOOL owned, LPCWSTR name);  // a rewrite's guard
  BOOL(WINAPI* ReleaseMutex)(HANDLE mutex);
  BOOL(WINAPI* GetExitCodeProcess)(HANDLE process, LPDWORD code);
  DWORD(WINAPI* GetModuleFileNameW)(HMODULE module, LPWSTR buffer, DWORD size);  // the running executable
};

}  // namespace plat
