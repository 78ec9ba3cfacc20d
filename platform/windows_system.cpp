/*
 * Both queries look afresh on each call, one at the directory, which it makes when missing, the
 * other at the environment.
 */
#include "platform/windows_system.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

ShortString GetWindowsDirectory() {
  static const ShortString kWindowsDir("C:\\WINDOWS");
  if (!Win32().Exists(kWindowsDir)) Win32().MakeDirectory(kWindowsDir);
  return kWindowsDir;
}

WindowsVersion GetWindowsVersion() {
  WindowsVersion version;
  if (const char* text = std::getenv("QEL_WINVER")) {
    int major = 0, minor = 0;
    // A major number alone will do: "5" gives 5.0.
    if (std::sscanf(text, "%d.%d", &major, &minor) >= 1 && major > 0) version = WindowsVersion{major, minor};
  }
  return version;
}

}  // namespace plat
