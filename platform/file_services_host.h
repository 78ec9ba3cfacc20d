// What the file services ask of their host (file_services_posix.cpp,
// file_services_win32.cpp) once file_services.cpp has resolved the DOS
// paths and applied the DOS rules: each returns 0 or the DOS code of the
// host's failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

// The listing of a search whose directory r is, for the name (or pattern)
// name of the DOS directory dir: the names it finds first (".", "..", a name
// without wildcards) in search.first, the host's listing in search.listing.
int StartHostListing(CodePage page, std::string_view dir, std::string_view name, const ResolvedPath& r,
                     FindState& search);

int HostDeleteFile(const std::string& hostPath);
int HostMakeDirectory(const std::string& hostPath);
int HostRemoveDirectory(const std::string& hostPath);
// The bytes free for the caller on the file system of a drive's root.
int HostFreeSpace(const std::string& hostRoot, std::int64_t& bytes);
// Renames source to target within one drive, as DOS does: never over another
// file (5), a change of letter case only to the spelling of to.
int HostRename(CodePage page, const ResolvedPath& source, const ResolvedPath& target, const ShortString& to);

}  // namespace plat
