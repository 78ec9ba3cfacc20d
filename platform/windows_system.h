// System queries of Windows: the Windows directory, the version, and the free
// space of a drive (FileServices::DiskFree).
#pragma once

#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

// "C:\WINDOWS", created on first use.
ShortString GetWindowsDirectory();

struct WindowsVersion {
  int major = 4;
  int minor = 0;
};
// 4.0 unless QEL_WINVER names another version, such as 3.51.
WindowsVersion GetWindowsVersion();

}  // namespace plat
