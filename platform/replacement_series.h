// What the replacements of both hosts (file_replace_posix.cpp,
// file_replace_win32.cpp) share: the holds they take and the series of
// names they are written under.
#pragma once

#include <string>
#include <string_view>

#include "platform/open_mode.h"

namespace plat {

// A rewrite's hold of the file it replaces: read/write, denying writes, so
// that a second rewrite, or a program that writes the file, waits for it.
constexpr OpenMode kHeldForReplace(Access::kReadWrite, Sharing::kDenyWrite);
// A replacement's hold from the moment it takes the target's name: other
// programs open it by that name from then on, and while it stays open it
// keeps writers out, as the hold of the old file did, but every reader in.
constexpr OpenMode kReplacementInPlace(Access::kRead, Sharing::kDenyWrite);

// An open to replace a file that met another program's replacement (another
// file under the name once it was held) is made again this often.
constexpr int kReopenLimit = 100;

// The names of a directory's replacements: base + ".$$$", base + "1.$$$", ...
// up to base + "99.$$$".
constexpr int kReplacementNames = 100;

// The name of the series of base for number n (0 to kReplacementNames - 1).
std::string ReplacementName(std::string_view base, int n);

}  // namespace plat
