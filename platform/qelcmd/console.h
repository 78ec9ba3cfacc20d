// What the interpreter tells the user: OEM text on the host's console.
#pragma once

#include <string>
#include <string_view>

namespace qelcmd {

// A line on standard error.
void Complain(std::string_view oemText);
// The DOS wording of a DOS code ("File not found", "Access denied", ...).
std::string DosMessage(int code);

}  // namespace qelcmd
