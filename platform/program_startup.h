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

// The program's parameters after its name, in UTF-8, as the host gave them
// (argc and argv of main on POSIX; the command line of the process on Win32,
// whose argv of main is in the ANSI code page of the system).
std::vector<std::string> HostProgramArguments(int argc, char** argv);

// The host directory of the running executable (the layer's own programs,
// such as the command interpreter, lie beside it).
const std::string& ExecutableDirectory();

}  // namespace plat
