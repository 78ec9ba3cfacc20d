// COMSPEC, as DOS always has it. The host seldom does, so the layer names its
// own interpreter, qelcmd beside the running executable, by its DOS path.
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/program_startup.h"

namespace plat {

ShortString CommandInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return ShortString(HostNameToCodePage(CodePage::kOem850, comspec));
  ShortString path;
  if (ExecutableDirectory().empty() ||
      !HostToDosPath(CodePage::kOem850, JoinHostPath(ExecutableDirectory(), "qelcmd"), path))
    path.clear();
  return path;
}

}  // namespace plat
