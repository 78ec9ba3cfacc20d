// A program's start on the layer: COMSPEC supplied as DOS would have it, and
// the arguments in the program's code page.
#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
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
  SetEnvironmentValue("COMSPEC", value);
  if (interpreter.contains(' '))
    std::fprintf(stderr, "COMSPEC %s holds blanks, which some programs remove: "
                 "map a drive to its directory or set COMSPEC\n", value.c_str());
}

}  // namespace

std::vector<ShortString> StartProgram(int argc, char** argv, CodePage page) {
  SupplyComspec();
  std::vector<ShortString> arguments;
  for (const std::string& argument : HostProgramArguments(argc, argv))
    arguments.emplace_back(HostNameToCodePage(page, argument));
  return arguments;
}

}  // namespace plat
