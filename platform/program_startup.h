// The first call of every program's main: makes the layer ready as the
// platform would be at a program's start (COMSPEC supplied when the host has
// none, unattended mode noted) and gives the arguments in the program's code
// page (OEM for the DOS programs, ANSI for the Windows ones).
#pragma once

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/short_string.h"

namespace plat {

std::vector<ShortString> StartProgram(int argc, char** argv, CodePage page);

// The host directory of the running executable (the layer's own programs,
// such as the command interpreter, lie beside it).
const std::string& ExecutableDirectory();

}  // namespace plat
