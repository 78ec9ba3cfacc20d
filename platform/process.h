// Processes as on Win32 and DOS: process creation with an application name
// and a command line, run-and-wait (the DOS build's exec of COMSPEC), shell
// execute, and WinExec. Nothing passes through a host shell: a command line
// is split into arguments by the Win32 rules and the program is started with
// them directly. Started programs get the caller's environment, keep no
// handle of the caller's and leave no zombie behind.
//
// Program lookup, for a program given as a word of a command line: the word
// is a DOS path (relative to the working directory) and is tried as given
// and with .EXE, .COM and .BAT appended; a word without drive or backslash is
// then looked for on the host PATH. A .BAT program is run by the command
// interpreter (COMSPEC /C file.bat arguments).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

// The Win32 rules of a command line: arguments are separated by blanks and
// tabs; double quotes group; 2n backslashes before a quote give n backslashes
// and a quote that groups, 2n+1 give n and a literal quote; other
// backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// Quotes an argument that is empty or holds blanks, tabs or quotes, so that
// SplitCommandLine gives it back as one argument.
std::string QuoteArgument(std::string_view argument);
// The arguments joined into one command line, each quoted as needed.
std::string BuildCommandLine(const std::vector<std::string>& arguments);

// Finds the host file of a program word (see above), relative to the DOS
// working directory workDir (empty: the current directory). Returns 0 or 2.
int ResolveProgram(const FileServices& fs, std::string_view word, const ShortString& workDir, std::string& hostPath);

// Starts a host program with host (UTF-8) arguments; argv[0] is added. With
// wait, exitCode receives its exit status (128 + signal for a killed one).
// hostWorkDir empty: the caller's. Returns 0 or a DOS code of the start.
int SpawnHostProgram(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const std::string& hostWorkDir, bool wait, int* exitCode);

// CreateProcess: applicationName empty means the first word of the command
// line. The command line is in the services' code page. Returns 0, or 2
// (program not found), 3 (working directory not found), 5 (cannot be run).
int CreateProcess(const FileServices& fs, const ShortString& applicationName, std::string_view commandLine,
                  const ShortString& workDir);
// Runs a program and waits for it to end.
int RunAndWait(const FileServices& fs, const ShortString& program, std::string_view commandLine, int& exitCode);

// Shell execute: a program is started with the parameters; another file is
// opened with xdg-open. As on Win32, the result is above 32 on success, else
// 2 (file not found), 3 (path not found), 5 (access denied) or 31 (nothing
// can open the file).
int ShellExecute(const FileServices& fs, const ShortString& file, std::string_view parameters,
                 const ShortString& directory, int showCommand);
// WinExec of Windows 3.x: an ANSI command line; above 31 on success.
int WinExec(std::string_view commandLine, int showCommand);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// The DOS path of the command interpreter: COMSPEC when the environment has
// it, else the layer's own interpreter, set as COMSPEC for every child.
ShortString CommandInterpreter();

}  // namespace plat
