// The name cache on Win32 is a pass-through: the file systems of Windows
// (NTFS, FAT, SMB, and Wine's drives) find a name in any case themselves, so
// a name the host did not find in the spelling asked for is not there, and
// nothing needs to be kept current.
#include "platform/name_lookup.h"

namespace plat {

bool LookupName(const std::string&, const FileStatus*, CodePage, std::string_view, std::string&) { return false; }

KnownName LookupKnownName(const std::string&, CodePage, std::string_view, std::string&, FileStatus&, bool& statted) {
  statted = false;
  return KnownName::kUnknown;
}

void ResetNameCache() {}

}  // namespace plat
