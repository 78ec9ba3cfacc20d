// What the process services share inside the layer: process.cpp,
// shell_execute_*.cpp, the help viewer and the command interpreter.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "platform/short_string.h"

namespace plat {

// An executable file of that exact name in a directory of the host PATH.
bool FindOnHostPath(std::string_view name, std::string& hostPath);

// The host directory of a DOS working directory; an empty one gives "" (the
// caller's). Returns 0 or 3.
int ResolveWorkDir(const FileServices& fs, const ShortString& workDir, std::string& hostWorkDir);

// Words of a command line in a code page, the first skip of them left out,
// as host (UTF-8) arguments.
std::vector<std::string> HostArguments(CodePage page, const std::vector<std::string>& words, std::size_t skip);

// Starts a program found by ResolveProgram; a .BAT file is run by the
// command interpreter, a Windows program by Wine. Results as SpawnHostProgram.
int LaunchProgram(const std::string& hostProgram, std::vector<std::string> hostArguments,
                  const std::string& hostWorkDir, bool wait, int* exitCode);

// Opens a host file that is no program with what the host's file
// associations name for it, without waiting (xdg-open on POSIX, the shell's
// associations on Win32); hostWorkDir empty: the caller's. False when
// nothing could open it.
bool OpenWithHostAssociation(const std::string& hostFile, const std::string& hostWorkDir);

// Starts a host program file that is no batch file as the host runs it: on
// Win32 itself; on POSIX a Windows program (a file that begins with "MZ")
// through Wine in the Wine prefix of the drive map (2 when there is no
// Wine), any other directly. Results as SpawnHostProgram.
int StartProgramFile(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const std::string& hostWorkDir, bool wait, int* exitCode);

// Of the POSIX host alone, for the Wine prefix's programs: a direct child of
// the caller, for a caller that waits for it through the message pump and
// reaps it with HostChildEnded. Returns 0 or a DOS code.
int StartHostChild(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                   const SpawnOptions& options, pid_t& child);
// True once the child has ended (and is reaped), with its exit status.
bool HostChildEnded(pid_t child, int& exitCode);

// A DOS code as the Windows start functions report it: 33 for success, and
// 2, 3 or 5 for a failure (every failure they have no number for is 5).
int StartResult(int code);

}  // namespace plat
