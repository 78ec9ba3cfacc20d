// A program's start on the layer: COMSPEC supplied as DOS would have it, and
// the arguments in the program's code page.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/host_calls.h"
#include "platform/process.h"
#include "platform/program_startup.h"

namespace plat {
namespace {

// Set in the environment, so that every child finds the same interpreter.
// Two things can keep it from working, and the administrator is told of
// both: no drive holds the interpreter's directory, or its DOS path holds
// blanks, which a program that brings COMSPEC to canonical form (the sorter)
// removes. A drive mapped to the directory, or a COMSPEC of the site's,
// mends either.
void SupplyComspec() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return;
  const ShortString interpreter = CommandInterpreter();
  if (interpreter.empty()) {
    std::fprintf(stderr, "No drive holds the command interpreter in %s: map a drive to it or set COMSPEC\n",
                 ExecutableDirectory().c_str());
    return;
  }
  const std::string value = ToUtf8(CodePage::kOem850, interpreter);
  ::setenv("COMSPEC", value.c_str(), 1);
  if (interpreter.contains(' '))
    std::fprintf(stderr, "COMSPEC %s holds blanks, which some programs remove: "
                 "map a drive to its directory or set COMSPEC\n", value.c_str());
}

}  // namespace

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

std::vector<ShortString> StartProgram(int argc, char** argv, CodePage page) {
  SupplyComspec();
  std::vector<ShortString> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(HostNameToCodePage(page, argv[i]));
  return arguments;
}

}  // namespace plat
