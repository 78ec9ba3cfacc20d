// The stand-in module of the launcher's tests on Windows (standin_modules.h):
// each start appends one line to the log that QEL_STANDIN_LOG names, in one
// write: its file name, the time in seconds since 1970, its working
// directory and its arguments, separated by tabs.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace

int main() {
  wchar_t module[MAX_PATH], directory[MAX_PATH], log[MAX_PATH];
  if (GetModuleFileNameW(nullptr, module, MAX_PATH) == 0 || GetCurrentDirectoryW(MAX_PATH, directory) == 0 ||
      GetEnvironmentVariableW(L"QEL_STANDIN_LOG", log, MAX_PATH) == 0)
    return 1;
  const std::string path = Utf8(module);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const double seconds =
      static_cast<double>((static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime) -
                          116444736000000000ULL) / 1e7;
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", seconds);
  std::string line = path.substr(path.find_last_of("\\/") + 1) + "\t" + time + "\t" + Utf8(directory);
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) line += "\t" + Utf8(words[i]);
  LocalFree(words);
  line += "\n";
  const HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD put = 0;
  const BOOL written = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
  CloseHandle(file);
  return written ? 0 : 1;
}
