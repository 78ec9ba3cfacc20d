// An open host file as the layer holds it: a POSIX descriptor, or a Win32
// HANDLE, in one integer wide enough for either.
#pragma once

#include <cstdint>

namespace plat {

using HostHandle = std::intptr_t;
// No open file: -1, which is also the value of INVALID_HANDLE_VALUE.
constexpr HostHandle kNoHostHandle = -1;

}  // namespace plat
