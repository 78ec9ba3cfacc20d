// The DOS name space over the drive map: DOS paths (drive letters,
// backslashes, ".", "..", paths relative to the current directory of a drive)
// resolved to host paths with case-insensitive lookup, and the current drive
// and directory. Repeated backslashes count as one; "/" separates as "\" does.
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "platform/file_status.h"
#include "platform/lookup_scope.h"
#include "platform/short_string.h"

namespace plat {

enum class PathNeed {
  kExisting,      // every component must exist (a missing last one is 2, others 3)
  kOpening,       // the same, for a file the caller expects to be there: the host is asked before the name cache
  kParentExists,  // the directories must exist; the last component may be missing
  kPresence,      // as kExisting, for a caller that asks only whether it is there: any miss may be 2
  kCreating,      // as kParentExists, for a create whose open tells when a directory is missing (3)
};

struct ResolvedPath {
  const Drive* drive = nullptr;  // the drive the path lies on
  std::string host;              // the host path (for a missing last component: as it would be created)
  std::string hostParent;        // the host directory that holds the last component
  bool exists = false;           // the last component exists
  bool isRoot = false;           // the path is the root of its drive
  FileStatus st;                 // status of the last component when it exists
};

// Resolves a DOS path given in the code page. Returns 0 or the DOS code:
// 3 for an unknown drive or a missing directory, 2 for a missing last
// component (kExisting), 152 for a drive that is not ready, 5 when the host
// denies the search. A name that no DOS or Win32 program could hold
// (IsHoldableName) is never found in another spelling; the program's own
// spelling reaches the host file it names, and nothing else.
int ResolveDosPath(CodePage page, std::string_view dosPath, PathNeed need, ResolvedPath& out);

// The host path of a DOS path whose names are all spelled as on the host
// (upper-cased on a drive with the upper case policy), without asking the
// host: for an open that tries it first and resolves the path when it finds
// nothing there. 3 or 152 as for ResolveDosPath; out.exists stays false.
int SpelledHostPath(CodePage page, std::string_view dosPath, ResolvedPath& out);

// The current drive letter ('A'..'Z').
char CurrentDrive();
// The current directory of a drive (0: the current drive) as "C:\DIR\SUB",
// with "C:\" at the root. Names the code page cannot show appear as "?".
int GetCurrentDirectory(CodePage page, char drive, ShortString& out);
// Makes a directory current; a path with a drive letter makes its drive the
// current drive too.
int SetCurrentDirectory(CodePage page, std::string_view dosPath);

// The DOS name of a host path, through the drive whose root is its longest
// prefix; false when no drive holds it.
bool HostToDosPath(CodePage page, const std::string& hostPath, ShortString& out);

// The absolute DOS path of an existing file or directory on the drive it was
// named on, with its names as the disk spells them ("C:\\" at the root).
int FullDosPath(CodePage page, std::string_view dosPath, ShortString& out);
// The same with the host's symbolic links resolved: where it really lies.
int FinalDosPath(CodePage page, std::string_view dosPath, ShortString& out);

// Joins a host directory and a name.
std::string JoinHostPath(const std::string& dir, std::string_view name);

}  // namespace plat
