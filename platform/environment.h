// The process environment as a DOS or Windows program sees its environment
// block: the entries "NAME=value" in order, in the program's code page; and
// the host settings of the layer that come from the environment.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/short_string.h"

namespace plat {

// Each entry is cut at 255 characters; characters the code page cannot show
// appear as "?".
std::vector<ShortString> EnvironmentEntries(CodePage page);

// Sets a variable of the process's environment (UTF-8), which children inherit.
void SetEnvironmentValue(const char* name, const std::string& value);

// The value of a host environment variable, or null when it is unset or empty.
inline const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Of the POSIX host alone (its default drive C: and the Wine that runs
// Windows programs there):
//
// A directory of the user's own below the XDG data home ($XDG_DATA_HOME when
// it is absolute, else ~/.local/share, else /tmp without a home), such as
// "qel/C"; it and its parents are created when missing (what cannot be
// created shows when the directory is used).
std::string UserDataDirectory(std::string_view relative);

// QEL_WINE: the Wine that runs Windows programs, a host path or a name looked
// for on PATH; "wine" when it is not set.
std::string WineCommand();

// The locale that decides the host's character type (LC_ALL, else LC_CTYPE,
// else LANG; "C" when none is set).
std::string CharacterTypeLocale();

}  // namespace plat
