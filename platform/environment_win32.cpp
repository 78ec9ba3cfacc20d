// The environment on Win32: the block of the process in UTF-16, in the
// program's code page; a change goes to the block and to the C run time's
// copy of it, which getenv reads.
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/win32_host.h"

namespace plat {

std::vector<ShortString> EnvironmentEntries(CodePage page) {
  std::vector<ShortString> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    if (*entry == L'=') continue;  // the system's own, such as the current directories of the drives
    entries.emplace_back(HostNameToCodePage(page, Utf8(entry)));
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

void SetEnvironmentValue(const char* name, const std::string& value) {
  _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
}

}  // namespace plat
