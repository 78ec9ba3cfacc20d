// Path and string helpers of the Windows programs. Paths are held without
// trailing backslash.
#pragma once

#include <string>

#include "platform/short_string.h"

// Strips trailing backslashes from path, then cuts it before its n-th
// backslash from the right; tail receives the text after that backslash.
// n = 0 only strips; a path without an n-th backslash stays whole (tail is
// then the path from its second character). In the setup starter the path is
// brought to canonical form first.
void SplitPath(ShortString& path, int n, ShortString& tail);

// The part of path up to and including its last backslash, or the colon of
// a drive-relative name such as C:NAME; empty for a bare name. A name joined
// to it lies beside the file that path names.
ShortString DirectoryPrefix(const ShortString& path);

// Removes the copies of c at the end of text.
void TrimTrailingChar(ShortString& text, char c);
// Removes every copy of c from text.
void RemoveChar(ShortString& text, char c);
// True when a component of the path (the drive apart) holds a blank or is a
// long name: longer than 8 characters without ".".
bool NeedsQuotes(const ShortString& path);
// Converts text (up to 1000 characters) from the OEM to the ANSI code page.
void OemToAnsiString(std::string& text);
