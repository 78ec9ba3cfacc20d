/*
 * Converts the process's environment strings, in order, to the caller's code page; a null environ
 * gives an empty list.
 */
#include "platform/environment.h"

#include <unistd.h>

#include "platform/dos_path.h"

namespace plat {

std::vector<ShortString> EnvironmentEntries(CodePage page) {
  std::vector<ShortString> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(HostNameToCodePage(page, *entry));
  return entries;
}

}  // namespace plat
