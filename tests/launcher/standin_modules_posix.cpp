#include <filesystem>

#include "tests/launcher/standin_modules.h"

namespace launcher_testing {

// A script of the shell. One write per start, so that starts close together
// do not mix their lines.
void StandInModules::Put(const std::string& relative) const {
  tree_.Write(relative, "#!/bin/sh\n"
                        "line=\"$(basename \"$0\")\t$(date +%s.%N)\t$(pwd)\"\n"
                        "for a in \"$@\"; do line=\"$line\t$a\"; done\n"
                        "printf '%s\\n' \"$line\" >> '" + Log() + "'\n");
  std::filesystem::permissions(tree_.Host(relative), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
}

}  // namespace launcher_testing
