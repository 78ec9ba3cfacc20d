// Shell execute over the host: a program is started as CreateProcess starts
// it; every other file goes to xdg-open, the host's counterpart of the
// Windows file associations.
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/host_calls_posix.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {
namespace {

// A file that is run rather than opened: one DOS would run, or a host
// executable.
bool IsRunnable(const std::string& hostFile) {
  return IsProgramName(hostFile) || Host().access(hostFile.c_str(), X_OK) == 0;
}

}  // namespace

int ShellExecute(const FileServices& fs, const ShortString& file, std::string_view parameters,
                 const ShortString& directory, int /*showCommand: the host has no window for it*/) {
  std::string hostWorkDir;
  if (int e = ResolveWorkDir(fs, directory, hostWorkDir)) return e;
  std::string hostFile;
  if (int e = ResolveProgram(fs, file, directory, hostFile)) return e;
  if (IsRunnable(hostFile)) {
    const std::vector<std::string> arguments = HostArguments(fs.codePage(), SplitCommandLine(parameters), 0);
    return StartResult(LaunchProgram(hostFile, arguments, hostWorkDir, false, nullptr));
  }
  return OpenWithHostAssociation(hostFile, hostWorkDir) ? StartResult(kOk) : SE_ERR_NOASSOC;
}

bool OpenWithHostAssociation(const std::string& hostFile, const std::string& hostWorkDir) {
  std::string opener;
  return FindOnHostPath("xdg-open", opener) &&
         SpawnHostProgram(opener, {hostFile}, {.workDir = hostWorkDir}, false, nullptr) == kOk;
}

}  // namespace plat
