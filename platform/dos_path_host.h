// What the name space's divisions share inside the layer (dos_path.cpp and
// the host's dos_path_posix.cpp or dos_path_win32.cpp): the parts of a path,
// the current directories, and what a resolution asks of its host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

namespace plat {

// One component of a path on its way to the host: either a host name already
// known (from the current directory) or a name as the program spelled it. It
// views the text it was split from, which outlives the resolution.
struct Part {
  std::string_view name;
  bool isHostName;
};

// Splits text at either separator into parts, "." dropped and ".." taking
// the part before it away (".." at the root stays at the root).
void SplitInto(std::string_view text, bool isHostName, char sep1, char sep2, std::vector<Part>& parts);

// The host's current directory as last asked for (HostCurrentDirectory),
// which holds for a lookup moment or while the caller holds the directory.
const std::string& HostCwd();
// The current directory of a drive below its root, as host names. It views
// the directory as last asked for, which stays until the layer asks again.
std::string_view HostRestOf(char drive);

// The start of every resolution: a path without a NUL byte, its drive (the
// letter it begins with, or the current drive) ready and put in out.drive,
// path left without the letter. 0, or the DOS code (3, or 21 for a drive
// that is not ready).
int TakeDrive(std::string_view& path, ResolvedPath& out);

// Whether a resolution that found no last component may end with success.
inline bool MayBeMissing(PathNeed need) { return need == PathNeed::kParentExists || need == PathNeed::kCreating; }

// What the host gives the name space:
// the process's current directory as a host path ("/" or the first drive's
// root when the host cannot tell);
std::string HostCurrentDirectory();
// a change of it: 0, or the DOS code (3 for a directory that is not there);
int ChangeHostDirectory(const std::string& hostDir);
// the names of an existing host path as the disk spells them;
std::string DiskSpelling(const std::string& hostPath);
// the absolute path of an existing host path with every symbolic link on
// the way resolved: 0, or the DOS code as for a resolution;
int FinalHostPath(const std::string& hostPath, std::string& real);
// the characters that separate the names of a host path.
extern const char kHostSeparators[2];

}  // namespace plat
