// Starting a host program: fork and exec with the arguments as they are,
// never through a shell. A pipe that closes on exec carries the DOS code of a
// failed start from the child back to the caller; an exec that succeeds
// closes it with nothing written, so the caller knows the outcome before it
// goes on. Without wait the program is a grandchild: the child in between
// ends at once and is reaped here, so the program is handed to init and no
// zombie of the caller's is left when it ends. A caller that waits through
// the message pump gets a direct child instead and reaps it itself.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host_calls_posix.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {
namespace {

enum class SpawnMode { kDetached, kWaited, kChild };

// After fork only what is safe there: no allocation, no locks.
[[noreturn]] void FailInChild(int reportFd, int code) {
  Host().write(reportFd, &code, sizeof code);
  ::_exit(127);
}

[[noreturn]] void ExecInChild(const char* program, char* const* argv, char* const* envp, const char* workDir,
                              int nullFd, int reportFd) {
  if (nullFd >= 0)
    for (int standard = 0; standard <= 2; ++standard)
      if (Host().dup2(nullFd, standard) < 0) FailInChild(reportFd, DosErrorFromHost(errno));
  // The layer opens everything close-on-exec; descriptors that others
  // opened (a GUI toolkit's, a test framework's) must not reach the program
  // either, as no handle is inherited on Win32.
  Host().close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (workDir != nullptr && Host().chdir(workDir) != 0)
    FailInChild(reportFd, errno == ENOENT || errno == ENOTDIR ? kPathNotFound : DosErrorFromHost(errno));
  Host().execve(program, argv, envp);
  FailInChild(reportFd, DosErrorFromHost(errno));
}

// The child's report: 0 when the pipe closed empty.
int ReadReport(int fd) {
  int code = 0;
  ssize_t got;
  do {
    got = Host().read(fd, &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof code) ? code : kOk;
}

int Reap(pid_t pid, int& status) {
  while (Host().waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return DosErrorFromHost(errno);
  return kOk;
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st {};
  return Host().stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool Named(const std::vector<std::string>& entries, std::string_view name) {
  for (const std::string& entry : entries)
    if (NameOf(entry) == name) return true;
  return false;
}

// The caller's environment with the entries of changes put in place of those
// of the same name, or added; of two changes of one name the later counts.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change)
    if (!Named(entries, NameOf(*change))) entries.push_back(*change);
  const std::vector<std::string> changed(entries);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (!Named(changed, NameOf(*entry))) entries.emplace_back(*entry);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

int Spawn(const std::string& hostProgram, const std::vector<std::string>& hostArguments, const SpawnOptions& options,
          SpawnMode mode, pid_t* started, int* exitCode) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{hostProgram};
  words.insert(words.end(), hostArguments.begin(), hostArguments.end());
  const std::vector<char*> argv = Pointers(words);
  std::vector<std::string> environment;
  std::vector<char*> envp;
  if (!options.environment.empty()) {
    environment = ChangedEnvironment(options.environment);
    envp = Pointers(environment);
  }
  const char* workDir = options.workDir.empty() ? nullptr : options.workDir.c_str();

  const int nullFd = options.quiet ? Host().open("/dev/null", O_RDWR, 0) : -1;
  if (options.quiet && nullFd < 0) return DosErrorFromHost(errno);
  int report[2];
  if (Host().pipe2(report, O_CLOEXEC) != 0) {
    const int pipeError = errno;
    if (nullFd >= 0) Host().close(nullFd);
    return DosErrorFromHost(pipeError);
  }
  const pid_t child = Host().fork();
  if (child == 0) {
    if (mode == SpawnMode::kDetached) {
      const pid_t program = Host().fork();
      if (program < 0) FailInChild(report[1], DosErrorFromHost(errno));
      if (program > 0) ::_exit(0);
    }
    ExecInChild(hostProgram.c_str(), argv.data(), envp.empty() ? environ : envp.data(), workDir, nullFd, report[1]);
  }
  const int forkError = errno;
  Host().close(report[1]);
  if (nullFd >= 0) Host().close(nullFd);
  if (child < 0) {
    Host().close(report[0]);
    return DosErrorFromHost(forkError);
  }
  const int code = ReadReport(report[0]);
  Host().close(report[0]);
  if (mode == SpawnMode::kChild) {
    int status = 0;
    if (code != kOk) Reap(child, status);
    else *started = child;
    return code;
  }
  int status = 0;
  const int reaped = Reap(child, status);
  if (code != kOk) return code;
  if (reaped != kOk) return reaped;
  if (mode == SpawnMode::kWaited && exitCode != nullptr) *exitCode = ExitCodeOf(status);
  return kOk;
}

}  // namespace

bool FindOnHostPath(std::string_view name, std::string& hostPath) {
  const char* env = std::getenv("PATH");
  // Without PATH the host's own default applies, as for its exec functions.
  const std::string_view path = env != nullptr ? env : "/bin:/usr/bin";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    // An empty entry would mean the current directory, which the DOS lookup
    // has searched already.
    if (end > start) {
      const std::string candidate = JoinHostPath(std::string(path.substr(start, end - start)), name);
      if (IsRegularFile(candidate) && Host().access(candidate.c_str(), X_OK) == 0) {
        hostPath = candidate;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

int SpawnHostProgram(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const SpawnOptions& options, bool wait, int* exitCode) {
  return Spawn(hostProgram, hostArguments, options, wait ? SpawnMode::kWaited : SpawnMode::kDetached, nullptr,
               exitCode);
}

int StartHostChild(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                   const SpawnOptions& options, pid_t& child) {
  return Spawn(hostProgram, hostArguments, options, SpawnMode::kChild, &child, nullptr);
}

bool HostChildEnded(pid_t child, int& exitCode) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = Host().waitpid(child, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == 0) return false;
  exitCode = reaped < 0 ? -1 : ExitCodeOf(status);
  return true;
}

}  // namespace plat
