// DEL: deletes the files that DOS paths or wildcard patterns name.
#pragma once

#include <vector>

#include "platform/qelcmd/batch_word.h"

namespace qelcmd {

// Hidden, system and read-only files stay, as DOS leaves them. Returns 0, or
// the DOS code of the last failure (each one is reported on standard error).
int DeleteFiles(const std::vector<Word>& patterns);

}  // namespace qelcmd
