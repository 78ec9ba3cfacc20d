// How the setup starter opens the door to the installer. The installer runs
// only when one of its parameters holds the token (in canonical form); the
// setup starter gives it the token, the version word and the medium's
// directory: "ZQX V30 D:\DISK1". Both programs read the letters from here.
#pragma once

#include <string_view>

inline constexpr std::string_view kStartupToken = "ZQX";
inline constexpr std::string_view kStartupVersionWord = "V30";
