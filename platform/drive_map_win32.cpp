// The drive map on Win32: the drives are the system's own (under Wine, Wine's
// drive letters); QEL_DRIVES, where it is set, maps letters over them to
// directories, as on POSIX, for the program and the programs it starts.
// Host paths compare as the file systems of Windows compare names: without
// regard to case, "\" and "/" alike.
#include <cwctype>

#include "platform/drive_map_host.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameLetter(char a, char b) {
  return IsSeparator(a) ? IsSeparator(b)
                        : std::towupper(static_cast<unsigned char>(a)) == std::towupper(static_cast<unsigned char>(b));
}

}  // namespace

std::string AbsoluteHostDir(const std::string& dir) {
  const std::wstring wide = Wide(dir);
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = Host().GetFullPathNameW(wide.c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
  std::string full = n == 0 || n >= std::size(buffer) ? dir : Utf8(std::wstring_view(buffer, n));
  // The root of a drive keeps its separator ("C:\"); a directory has none at its end.
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  return full;
}

void AddHostDrives(DriveTable& table, bool /*mapGiven: the system's drives are there either way*/) {
  const DWORD drives = Host().GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((drives & (1U << i)) == 0 || table.drives[i]) continue;
    Drive drive;
    drive.letter = static_cast<char>('A' + i);
    drive.hostRoot = std::string(1, drive.letter) + ":\\";
    table.drives[i] = drive;
  }
}

std::size_t RootPrefixOf(const std::string& root, const std::string& hostPath) {
  if (hostPath.size() < root.size()) return std::string::npos;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (!SameLetter(root[i], hostPath[i])) return std::string::npos;
  if (hostPath.size() > root.size() && !IsSeparator(root.back()) && !IsSeparator(hostPath[root.size()]))
    return std::string::npos;
  std::size_t prefix = root.size();
  while (prefix < hostPath.size() && IsSeparator(hostPath[prefix])) ++prefix;
  return prefix;
}

}  // namespace plat
