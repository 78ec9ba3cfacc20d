#include "platform/dos_error.h"
#include "platform/host_calls_posix.h"
#include "platform/sequential_copy.h"

namespace plat {

// The execute bits of the source for each class that may read the target
// (its read bits already answer to the umask). The open files answer, not
// their paths: no walk of either path.
void TakeOverExecuteBits(const DosFile& source, const DosFile& target) {
  FileStatus from, to;
  if (source.Status(from) != kOk || (from.mode & 0111) == 0 || target.Status(to) != kOk) return;
  const std::uint32_t execute = from.mode & ((to.mode & 0444) >> 2);
  if ((execute & ~to.mode) != 0) Host().chmod(target.hostPath().c_str(), to.mode | execute);
}

}  // namespace plat
