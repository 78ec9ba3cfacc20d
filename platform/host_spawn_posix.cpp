// Starting a host program: fork and exec with the arguments as they are,
// never through a shell. A pipe that closes on exec carries the DOS code of a
// failed start from the child back to the caller; an exec that succeeds
// closes it with nothing written, so the caller knows the outcome before it
// goes on. Without wait the program is a grandchild: the child in between
// ends at once and is reaped here, so the program is handed to init and no
// zombie of the caller's is left when it ends.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host_calls_posix.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {
namespace {

// After fork only what is safe there: no allocation, no locks.
[[noreturn]] void FailInChild(int reportFd, int code) {
  Host().write(reportFd, &code, sizeof code);
  ::_exit(127);
}

[[noreturn]] void ExecInChild(const char* program, char* const* argv, const char* workDir, int reportFd) {
  // The layer opens everything close-on-exec; descriptors that others
  // opened (a GUI toolkit's, a test framework's) must not reach the program
  // either, as no handle is inherited on Win32.
  Host().close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (workDir != nullptr && Host().chdir(workDir) != 0)
    FailInChild(reportFd, errno == ENOENT || errno == ENOTDIR ? kPathNotFound : DosErrorFromHost(errno));
  Host().execve(program, argv, environ);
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
                     const std::string& hostWorkDir, bool wait, int* exitCode) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{hostProgram};
  words.insert(words.end(), hostArguments.begin(), hostArguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const char* workDir = hostWorkDir.empty() ? nullptr : hostWorkDir.c_str();

  int report[2];
  if (Host().pipe2(report, O_CLOEXEC) != 0) return DosErrorFromHost(errno);
  const pid_t child = Host().fork();
  if (child == 0) {
    if (!wait) {
      const pid_t program = Host().fork();
      if (program < 0) FailInChild(report[1], DosErrorFromHost(errno));
      if (program > 0) ::_exit(0);
    }
    ExecInChild(hostProgram.c_str(), argv.data(), workDir, report[1]);
  }
  const int forkError = errno;
  Host().close(report[1]);
  if (child < 0) {
    Host().close(report[0]);
    return DosErrorFromHost(forkError);
  }
  const int code = ReadReport(report[0]);
  Host().close(report[0]);
  int status = 0;
  const int reaped = Reap(child, status);
  if (code != kOk) return code;
  if (reaped != kOk) return reaped;
  if (wait && exitCode != nullptr) *exitCode = ExitCodeOf(status);
  return kOk;
}

}  // namespace plat
