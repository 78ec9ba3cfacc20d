// The Windows system of the POSIX host: a Windows directory of the drive map,
// and the version of the Explorer shell that the layer stands in for.
#include "platform/windows_system.h"

namespace plat {

ShortString GetWindowsDirectory() {
  static const ShortString kWindowsDir("C:\\WINDOWS");
  if (!Win32().Exists(kWindowsDir)) Win32().MakeDirectory(kWindowsDir);
  return kWindowsDir;
}

WindowsVersion SystemWindowsVersion() { return WindowsVersion{4, 0}; }

}  // namespace plat
