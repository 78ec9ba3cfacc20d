// Processes as on Win32 and DOS: process creation with an application name
// and a command line, run-and-wait (the DOS build's exec of COMSPEC), shell
// execute, and WinExec. Nothing passes through a host shell: a command line
// is split into arguments by the Win32 rules and the program is started with
// them directly. Started programs get the caller's environment, keep no
// handle of the caller's and leave no zombie behind.
//
// Program lookup, for a program given as a word of a command line: the word
// is a DOS path (relative to the working directory) and is tried as given
// and, when its name has no extension, with .EXE, .COM and .BAT appended; a
// word without drive, colon or slash of either kind is then looked for on the
// host PATH (exact spelling, executable files only). A .BAT program is run by
// the command interpreter (COMSPEC /C file.bat arguments). On POSIX a Windows
// program (a file that begins with "MZ") is run by Wine (QEL_WINE, default the wine
// on PATH) in a Wine prefix whose drive letters are the drive map's, given
// its arguments as the Win32 rules split them; without Wine it cannot be
// started (2).
//
// Divisions of the implementation:
//   command_line.cpp        splitting and quoting by the Win32 rules
//   program_lookup.cpp      ResolveProgram
//   host_spawn_posix.cpp    fork and exec, the report of a failed start, the host PATH
//   host_spawn_win32.cpp    CreateProcessW, the host PATH, StartProgramFile
//   process.cpp             CreateProcess, RunAndWait, WinExec, the .BAT rule
//   wine_start.cpp          StartProgramFile on POSIX: a Windows program through Wine
//   wine_prefix.cpp         the Wine prefix of a drive map (POSIX)
//   shell_execute_*.cpp     ShellExecute, the host's file associations
//   library_path_*.cpp      PutLibrariesOnSearchPath
//   command_interpreter.cpp COMSPEC and the layer's own interpreter
// New code goes into the division it belongs to.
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

// How a host program is started.
struct SpawnOptions {
  std::string workDir = {};              // host directory; empty: the caller's
  // "NAME=value" entries in place of the caller's of that name, or added; of
  // two of one name the later counts.
  std::vector<std::string> environment = {};
  bool quiet = false;                    // standard input, output and error on /dev/null
};

// Starts a host program with host (UTF-8) arguments; argv[0] is added. With
// wait, exitCode receives its exit status (128 + signal for a killed one).
// Returns 0 or a DOS code of the start.
int SpawnHostProgram(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const SpawnOptions& options, bool wait, int* exitCode);

// CreateProcess: applicationName empty means the first word of the command
// line. As on Win32 the command line begins with the program's name, so the
// program's arguments are its words after the first. The command line is in
// the services' code page. Does not wait. Returns 0, or 2 (program not
// found), 3 (working directory not found), 5 (cannot be run) or another DOS
// code of the host's refusal.
int CreateProcess(const FileServices& fs, const ShortString& applicationName, std::string_view commandLine,
                  const ShortString& workDir);
// Runs a program in the current directory and waits for it to end. As with
// the DOS exec, the command line holds the arguments only.
int RunAndWait(const FileServices& fs, const ShortString& program, std::string_view commandLine, int& exitCode);

// Shell execute: a program (a .EXE, .COM or .BAT file, or a host
// executable) is started with the parameters; another file is opened with
// xdg-open from the host PATH. Neither is waited for. As on Win32, the result
// is above 32 on success, else 2 (file not found), 3 (path not found), 5
// (access denied) or 31 (nothing can open the file). The host has no window
// for a show command to choose: it is accepted and not used.
int ShellExecute(const FileServices& fs, const ShortString& file, std::string_view parameters,
                 const ShortString& directory, int showCommand);
// WinExec of Windows 3.x: an ANSI command line whose first word is the
// program, looked up from the current directory; does not wait. Above 31 on
// success, else 2, 3 or 5 as for ShellExecute.
int WinExec(std::string_view commandLine, int showCommand);

// Programs started from now on load the libraries that lie in the DOS
// directory before those of the system. On Win32 the directory goes first on
// PATH, where Windows looks for a program's DLLs after the program's own
// directory, and Qt looks for its plugins in it (QT_PLUGIN_PATH): the
// installer that setup starts in the Windows directory so loads the medium's
// Qt. On POSIX, whose programs find their libraries by the system's rules,
// nothing changes.
void PutLibrariesOnSearchPath(const ShortString& directory);

// ShellExecute's result when nothing can open the file.
constexpr int SE_ERR_NOASSOC = 31;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// The DOS path (OEM) of the command interpreter: COMSPEC when the
// environment has it, else the layer's own interpreter, qelcmd beside the
// running executable, through the drive that holds it (empty when none does).
// StartProgram sets it as COMSPEC, so that every child inherits it.
ShortString CommandInterpreter();

}  // namespace plat
