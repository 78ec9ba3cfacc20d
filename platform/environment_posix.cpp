/*
 * Lists and changes the process's environment, and derives from its variables a data directory,
 * the Wine command and the character locale, each with a fixed fallback.
 */
#include "platform/environment.h"

#include <unistd.h>

#include "platform/codepage.h"
#include "platform/host_calls_posix.h"

namespace plat {

std::vector<ShortString> EnvironmentEntries(CodePage page) {
  std::vector<ShortString> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(HostNameToCodePage(page, *entry));
  return entries;
}

void SetEnvironmentValue(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

std::string UserDataDirectory(std::string_view relative) {
  std::string dir;
  // A relative XDG_DATA_HOME is passed over, as if unset, and HOME decides.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = NonEmptyEnv("HOME")) {
    dir = std::string(home) + "/.local/share";
  } else {
    dir = "/tmp";
  }
  dir.append("/").append(relative);
  // Makes each parent before its child: "/tmp/a" gives "/tmp", then "/tmp/a" when no slash is
  // left. A mkdir that fails, as on an existing directory, does not stop the walk.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    Host().mkdir(dir.substr(0, slash).c_str(), 0777);
    if (slash == std::string::npos) return dir;
  }
}

std::string WineCommand() {
  const char* wine = NonEmptyEnv("QEL_WINE");
  return wine != nullptr ? wine : "wine";
}

std::string CharacterTypeLocale() {
  // The order is POSIX precedence: LC_ALL overrides LC_CTYPE, which overrides LANG.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = NonEmptyEnv(name)) return value;
  return "C";
}

}  // namespace plat
