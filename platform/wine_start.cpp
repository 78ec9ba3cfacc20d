// A Windows program started through Wine: the host cannot run it, Wine can.
// Wine is given the program's host path and its arguments as the Win32 rules
// split them from its command line; Wine writes them into the Windows
// command line again, each quoted and escaped by the same rules, so that the
// program's run time splits them back into the same arguments. Wine's own
// loader starts it in the working directory asked for, through the drive of
// the map that holds that directory.
#include <cstdio>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/host_calls_posix.h"
#include "platform/program_launch.h"
#include "platform/wine_prefix.h"

namespace plat {
namespace {

// A file that begins with "MZ", the mark of a Windows (or DOS) executable,
// which the host cannot run by itself.
bool IsWindowsExecutable(const std::string& hostPath) {
  const int fd = Host().open(hostPath.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  char mark[2] = {};
  const bool windows = Host().read(fd, mark, sizeof mark) == 2 && mark[0] == 'M' && mark[1] == 'Z';
  Host().close(fd);
  return windows;
}

int LaunchThroughWine(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                      const std::string& hostWorkDir, bool wait, int* exitCode) {
  WineTools wine;
  if (!FindWine(wine)) {
    // Said once: a run that starts several Windows programs tells why once.
    static bool told = false;
    if (!told)
      std::fprintf(stderr, "No Wine to run Windows programs: %s is not there (install Wine, or name it in QEL_WINE)\n",
                   WineCommand().c_str());
    told = true;
    return kFileNotFound;
  }
  std::string prefix;
  if (int e = PrepareWinePrefix(wine, prefix)) return e;
  std::vector<std::string> arguments{hostProgram};
  arguments.insert(arguments.end(), hostArguments.begin(), hostArguments.end());
  return SpawnHostProgram(wine.loader, arguments, {.workDir = hostWorkDir, .environment = WineEnvironment(prefix)},
                          wait, exitCode);
}

}  // namespace

int StartProgramFile(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const std::string& hostWorkDir, bool wait, int* exitCode) {
  if (IsWindowsExecutable(hostProgram))
    return LaunchThroughWine(hostProgram, hostArguments, hostWorkDir, wait, exitCode);
  return SpawnHostProgram(hostProgram, hostArguments, {.workDir = hostWorkDir}, wait, exitCode);
}

}  // namespace plat
