// What the Win32 divisions of the layer share over the host: paths in UTF-16,
// handles, file times and the layer's status of a Win32 file. Host paths are
// kept in UTF-8 as on every host ("C:\QEL3\QEL3.INI") and go to Win32 in
// UTF-16 at the call.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_status.h"
#include "platform/host_calls_win32.h"
#include "platform/host_handle.h"

namespace plat {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

inline HANDLE HandleOf(HostHandle handle) { return reinterpret_cast<HANDLE>(handle); }
inline HostHandle HostHandleOf(HANDLE handle) { return reinterpret_cast<HostHandle>(handle); }

// The DOS code of the calling thread's last Win32 failure.
inline int LastError(IoDirection direction = IoDirection::kOther) { return DosErrorFromHost(GetLastError(), direction); }

// Seconds since 1970-01-01 00:00 UTC, and back.
std::int64_t UnixSeconds(const FILETIME& time);
FILETIME FileTimeOf(std::int64_t unixSeconds);

// The layer's status of a Win32 file's attributes, time and size.
FileStatus StatusOf(DWORD attributes, const FILETIME& written, DWORD sizeHigh, DWORD sizeLow);
// The status of a path: true, or false with the reason in GetLastError().
bool StatPath(const std::string& hostPath, FileStatus& st);
// The status of an open file, with its identity: true, or false as above.
bool StatOpenFile(HANDLE file, FileStatus& st);
// The path of an open file with every link on the way resolved ("C:\DIR\NAME"):
// true, or false as above.
bool FinalPathOf(HANDLE file, std::string& path);

// A handle of the layer's own, closed at the end of the scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) Host().CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace plat
