// What a program's start needs of Win32: where the executable lies, and its
// arguments from the process's command line in UTF-16 (main's argv is in the
// system's ANSI code page and loses what that cannot show).
#include "platform/program_startup.h"
#include "platform/win32_host.h"

// After windows.h, which it needs.
#include <shellapi.h>

namespace plat {

const std::string& ExecutableDirectory() {
  static const std::string directory = [] {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = Host().GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) return std::string();
    const std::string path = Utf8(std::wstring_view(buffer, n));
    const std::size_t separator = path.find_last_of("\\/");
    return path.substr(0, separator == 2 ? 3 : separator);
  }();
  return directory;
}

std::vector<std::string> HostProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(words[i]));
  ::LocalFree(words);
  return arguments;
}

}  // namespace plat
