// Process creation as Win32 and DOS offer it, over SpawnHostProgram. The
// rules every entry point shares live in LaunchProgram: a .BAT program is
// not a host executable, so the command interpreter runs it, given the batch
// file's DOS path; a Windows program on POSIX is run by Wine
// (StartProgramFile).
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {

int ResolveWorkDir(const FileServices& fs, const ShortString& workDir, std::string& hostWorkDir) {
  hostWorkDir.clear();
  if (workDir.empty()) return kOk;
  ResolvedPath r;
  if (ResolveDosPath(fs.codePage(), workDir, PathNeed::kExisting, r) != kOk || !r.st.IsDirectory())
    return kPathNotFound;
  hostWorkDir = r.host;
  return kOk;
}

// Converts the words from index skip on to UTF-8: CreateProcess skips 1, the program's name, and
// RunAndWait 0. A skip past the end gives an empty list.
std::vector<std::string> HostArguments(CodePage page, const std::vector<std::string>& words, std::size_t skip) {
  std::vector<std::string> arguments;
  for (std::size_t i = skip; i < words.size(); ++i) arguments.push_back(ToUtf8(page, words[i]));
  return arguments;
}

int LaunchProgram(const std::string& hostProgram, std::vector<std::string> hostArguments,
                  const std::string& hostWorkDir, bool wait, int* exitCode) {
  if (!IsBatchName(hostProgram)) return StartProgramFile(hostProgram, hostArguments, hostWorkDir, wait, exitCode);
  ShortString batchFile;
  if (!HostToDosPath(CodePage::kOem850, hostProgram, batchFile)) return kAccessDenied;
  std::string interpreter;
  if (ResolveProgram(Dos(), CommandInterpreter(), ShortString(), interpreter) != kOk) return kFileNotFound;
  hostArguments.insert(hostArguments.begin(), {"/C", ToUtf8(CodePage::kOem850, batchFile)});
  return SpawnHostProgram(interpreter, hostArguments, {.workDir = hostWorkDir}, wait, exitCode);
}

// Success becomes 33, the first value above 32; codes 2 and 3 pass through and any other failure
// collapses to 5.
int StartResult(int code) {
  if (code == kOk) return 33;
  return code == kFileNotFound || code == kPathNotFound ? code : kAccessDenied;
}

int CreateProcess(const FileServices& fs, const ShortString& applicationName, std::string_view commandLine,
                  const ShortString& workDir) {
  std::string hostWorkDir;
  // Checked before the program, so when both are missing the caller gets 3, not 2.
  if (int e = ResolveWorkDir(fs, workDir, hostWorkDir)) return e;
  const std::vector<std::string> words = SplitCommandLine(commandLine);
  ShortString program = applicationName;
  if (program.empty()) {
    if (words.empty()) return kFileNotFound;
    program = ShortString(words.front());
  }
  std::string hostProgram;
  if (int e = ResolveProgram(fs, program, workDir, hostProgram)) return e;
  // The first word is dropped even when applicationName chose the program, since it still stands
  // for the program's name.
  return LaunchProgram(hostProgram, HostArguments(fs.codePage(), words, 1), hostWorkDir, false, nullptr);
}

int RunAndWait(const FileServices& fs, const ShortString& program, std::string_view commandLine, int& exitCode) {
  std::string hostProgram;
  if (int e = ResolveProgram(fs, program, ShortString(), hostProgram)) return e;
  return LaunchProgram(hostProgram, HostArguments(fs.codePage(), SplitCommandLine(commandLine), 0), std::string(), true,
                       &exitCode);
}

int WinExec(std::string_view commandLine, int /*showCommand: the host has no window for it*/) {
  return StartResult(CreateProcess(Win32(), ShortString(), commandLine, ShortString()));
}

}  // namespace plat
