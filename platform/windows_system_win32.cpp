// The Windows system as Windows reports it: its own directory and version.
#include "platform/win32_host.h"
#include "platform/windows_system.h"

namespace plat {

ShortString GetWindowsDirectory() {
  wchar_t buffer[MAX_PATH];
  const UINT n = ::GetSystemWindowsDirectoryW(buffer, MAX_PATH);
  ShortString directory;
  if (n == 0 || n >= MAX_PATH || !Win32().DosPathOfHost(Utf8(std::wstring_view(buffer, n)), directory))
    return ShortString("C:\\WINDOWS");
  if (directory.ends_with("\\") && directory.size() > 3) directory.pop_back();
  return directory;
}

WindowsVersion SystemWindowsVersion() {
  // The version a program without a manifest of its own is told, as the
  // system's version query gives it to every program of its time.
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExW(&info)) return WindowsVersion{};
#pragma GCC diagnostic pop
  return WindowsVersion{static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion)};
}

}  // namespace plat
