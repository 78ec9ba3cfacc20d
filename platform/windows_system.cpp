/*
 * Takes the version from QEL_WINVER if it starts with a positive number ("4" gives 4.0), else from
 * SystemWindowsVersion.
 */
#include "platform/windows_system.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

WindowsVersion GetWindowsVersion() {
  if (const char* text = std::getenv("QEL_WINVER")) {
    int major = 0, minor = 0;
    if (std::sscanf(text, "%d.%d", &major, &minor) >= 1 && major > 0) return WindowsVersion{major, minor};
  }
  return SystemWindowsVersion();
}

}  // namespace plat
