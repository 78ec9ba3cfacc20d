#include "platform/environment.h"

#include <unistd.h>

#include "platform/codepage.h"

namespace plat {

std::vector<ShortString> EnvironmentEntries(CodePage page) {
  std::vector<ShortString> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(HostNameToCodePage(page, *entry));
  return entries;
}

void SetEnvironmentValue(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace plat
