// The process environment as a DOS or Windows program sees its environment
// block: the entries "NAME=value" in order, in the program's code page.
#pragma once

#include <cstdlib>
#include <string>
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

}  // namespace plat
