// The shared globals of the Windows programs, one set per program.
#pragma once

#include "platform/short_string.h"

// The installation directory without trailing backslash (for a root
// directory the bare drive, such as C:).
extern ShortString InstallDir;
// The name of the default INI file, up to 12 characters: "QEL3.INI" unless
// the program chooses another.
extern ShortString IniName;

// InstallDir + "\" + IniName: the file of every INI operation given no name.
ShortString DefaultIniFile();
