// System queries of Windows: the Windows directory, the version, and the free
// space of a drive (FileServices::DiskFree).
#pragma once

#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

// The Windows directory: the system's own on Win32; "C:\WINDOWS" on POSIX,
// created on first use.
ShortString GetWindowsDirectory();

struct WindowsVersion {
  int major = 4;
  int minor = 0;
};
// The system's version unless QEL_WINVER names another, such as 3.51.
WindowsVersion GetWindowsVersion();
// The system's version: on Win32 as its version query reports it; on POSIX
// 4.0, the Explorer shell that the layer stands in for.
WindowsVersion SystemWindowsVersion();

}  // namespace plat
