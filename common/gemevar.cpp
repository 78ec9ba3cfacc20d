/*
 * Defines the shared globals and joins them into the default INI path.
 */
#include "common/gemevar.h"

ShortString InstallDir;
ShortString IniName = "QEL3.INI";

ShortString DefaultIniFile() { return InstallDir + "\\" + IniName; }
