// What a program's start needs of the POSIX host: where the executable lies
// and its arguments, which the host gives in UTF-8 as they are.
#include <climits>

#include "platform/host_calls_posix.h"
#include "platform/program_startup.h"

namespace plat {

const std::string& ExecutableDirectory() {
  static const std::string directory = [] {
    char buffer[PATH_MAX];
    const ssize_t n = Host().readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buffer) return std::string();
    const std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  }();
  return directory;
}

std::vector<std::string> HostProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace plat
