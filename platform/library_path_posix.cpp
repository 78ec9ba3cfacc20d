// A POSIX program finds its libraries by the system's rules (its run path,
// the loader's cache): nothing to put anywhere.
#include "platform/process.h"

namespace plat {

void PutLibrariesOnSearchPath(const ShortString&) {}

}  // namespace plat
