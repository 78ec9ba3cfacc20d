// Case-insensitive lookup of one name inside a host directory, as DOS finds
// names. Two rules hold together:
//  - a lookup never misses a file that another process created before the
//    lookup began: the directory's names are kept current by inotify, whose
//    events are queued by the creating call before it returns, and the queue
//    is read before every use of the cache;
//  - a miss does not cost a scan of the whole directory each time: a
//    directory is read once, then kept up to date by its events. A path
//    whose directories from "/" down are all watched leads to its cached
//    names without a stat, so that a miss there costs no host call but the
//    read of the event queue.
// Where inotify is not available (limits reached, a network file system whose
// remote changes it would not see), every miss scans the directory
// (name_lookup_posix.cpp). The file systems of Windows (NTFS, FAT, SMB) find
// names case-insensitively themselves: there the cache is a pass-through that
// knows nothing and finds nothing the host did not (name_lookup_win32.cpp).
// The rules of names below hold on every host (name_rules.cpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/file_status.h"
#include "platform/lookup_scope.h"

namespace plat {

// Folds a UTF-8 host name; false when it is not valid UTF-8. asFolded tells
// whether the name is spelled as its own fold (upper case throughout).
bool FoldUtf8(std::string_view utf8, std::u32string& folded, bool* asFolded = nullptr);
// The fold under which names compare: the canonical upper-casing of the code
// pages applied to Unicode (UpperCase of codepage.h).
std::u32string FoldName(std::string_view utf8);
// The same for a name given in a code page.
std::u32string FoldName(CodePage page, std::string_view bytes);

// A name in a code page that a DOS or Win32 program could hold: none of the
// characters Win32 forbids in a name (\ / : * ? " < > |) and no code below 32.
bool IsHoldableName(std::string_view bytes);
// The name of a host entry as a program of the code page sees it; false for
// a name the page cannot show or that no DOS or Win32 program could hold.
// Find and lookup hand out no other names, so that a caller that joins a
// directory and a found name never leaves the directory.
bool ShownName(CodePage page, std::string_view hostName, std::string& bytes);

// Looks for an entry of hostDir whose name, seen in the code page, equals name
// case-insensitively, for a caller that found no entry of name's own
// spelling; only names that ShownName lets through count. On success
// hostName receives the entry's host name. When several entries match, the
// one of name's own spelling is taken, else the one whose name sorts first.
// dirStat: the directory's status when the caller has it (saves a stat), else null.
bool LookupName(const std::string& hostDir, const FileStatus* dirStat, CodePage page, std::string_view name,
                std::string& hostName);

// What the cache knows of a name of hostDir (in the spelling of the code
// page), as LookupName would find it: kFound with the host name of the
// entry, kMissing when there is none, kUnknown when the cache does not keep
// the path's names (the caller asks the host: a stat, then LookupName). A
// directory too large for the cache to keep all its names costs one stat,
// whose status st receives when it was of the entry found (statted).
enum class KnownName { kUnknown, kMissing, kFound };
KnownName LookupKnownName(const std::string& hostDir, CodePage page, std::string_view name, std::string& hostName,
                          FileStatus& st, bool& statted);

// Drops everything cached (tests of the cache itself).
void ResetNameCache();

}  // namespace plat
