#include "platform/sequential_copy.h"

namespace plat {

// Windows runs a program by the extension of its name, which the copy keeps:
// there are no execute bits to take over.
void TakeOverExecuteBits(const DosFile&, const DosFile&) {}

}  // namespace plat
