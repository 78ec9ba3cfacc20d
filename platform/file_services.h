// The file services of DOS and Win32 over the host. One class serves both:
// Dos() takes and gives names in the OEM code page 850, Win32() in the ANSI
// code page 1252; both convert to the host's UTF-8 at the boundary. Every
// operation returns 0 or a DOS code (dos_error.h).
//
// Divisions of the implementation, each a file of the host's own (_posix,
// _win32) where the hosts differ:
//   file_services.cpp    what every host does alike: program names, the
//                        calls that are the name space's own
//   file_services_*.cpp  opens, creation, deletion, renaming, directories
//   file_replace_*.cpp   replacing a file's content in one step
//   file_attributes_*.cpp  DOS attributes and the read-only rule
//   wildcard.cpp         the wildcard rules of a search
//   file_find_*.cpp      find first / find next
//   dos_path_*.cpp       the name space itself (paths, lookup, current directory)
// New code goes into the division it belongs to.
//
// Rules the services keep for every caller:
//  - A write-protected drive (flag ro) refuses every write with 5, and a drive
//    that is not ready refuses every access with 152, also for root.
//  - Read-only is the owner's write bit, enforced by the layer: opening for
//    writing, deleting or renaming a read-only file fails with 5 also for root.
//  - A file created or emptied under a name ending in .EXE, .COM or .BAT gets
//    the host's execute bits (within the umask), so that a copied program can
//    be started; clearing attributes never takes them away.
//  - New names are created as the program spells them (upper-cased on a drive
//    with the upper case policy).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/dos_file.h"
#include "platform/open_mode.h"
#include "platform/short_string.h"

namespace plat {

// DOS attribute bits.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
constexpr std::uint8_t kAttrNormal = 0x00;
constexpr std::uint8_t kAttrAnyFile = 0x3F;

// One entry found by FindFirst / FindNext.
struct FindData {
  ShortString name;            // the entry's name in the services' code page
  std::uint8_t attributes = 0;  // DOS attribute bits
  std::uint32_t time = 0;      // last-write time, DOS packed
  std::int64_t size = 0;       // size in bytes
  bool link = false;           // a symbolic link; the fields above describe what it names
};

// A host directory as a search reads it (file_find.cpp).
struct HostListing;
struct HostListingCloser {
  void operator()(HostListing* listing) const;
};

// What a replacement of a file's content (FileServices::Replace) withstands.
// Either way a program killed at any moment leaves the old or the new content
// under the name. kSurvivesCrash also forces the new content to the disk
// before the rename, and the rename after it, so that a crash of the machine
// or a power cut does too; that costs a wait for the disk (some hundreds of
// microseconds a file), which a copy of thousands of files does not pay.
enum class Durability { kSurvivesKill, kSurvivesCrash };

// The base of the names a copy is written under beside its target
// (CreateReplacement): QELCOPY.$$$, QELCOPY1.$$$, ...
inline constexpr std::string_view kCopyReplacementBase = "QELCOPY";

// The state of one search; each search has its own, so nested searches do
// not disturb each other. The directory is read as the search goes, as DOS
// find next reads it, so that a search of a directory of any size takes no
// more memory than one of a few names: an entry that is there when the
// search starts and still there when the search reaches it is found once,
// one created meanwhile may be found or not, and an entry that has gone when
// the search reaches it is passed over.
struct FindState {
  FindData found;                   // the current entry
  std::string hostDir;              // the directory searched
  std::string pattern;              // the name the entries must match, in the services' code page
  std::vector<std::string> first;   // host names to examine before the directory's ("." and "..", or the one name)
  std::size_t next = 0;             // index of the next of them
  std::unique_ptr<HostListing, HostListingCloser> listing;  // the directory being read; null once read to its end
  std::uint8_t attributeMask = 0;   // hidden, system and directory entries to include
  bool atRoot = false;              // the directory is a drive's root
};

class FileServices {
 public:
  constexpr explicit FileServices(CodePage page) : page_(page) {}
  CodePage codePage() const { return page_; }

  // Opens an existing file with the access and sharing of mode.
  int Open(const ShortString& path, OpenMode mode, DosFile& file) const;
  // Creates a file, or empties an existing one, and opens it with mode.
  int Create(const ShortString& path, OpenMode mode, DosFile& file) const;
  // Opens a file, or creates it empty when there is none, in one step: an
  // existing file keeps its content, also one that another program creates
  // at the same moment. 3 when its directory is missing.
  int OpenOrCreate(const ShortString& path, OpenMode mode, DosFile& file) const;
  // Creates a file that must not exist yet (DOS create new): 80 when it
  // does, also when another process creates it at the same moment, so that
  // of several programs claiming one name exactly one succeeds.
  int CreateNew(const ShortString& path, OpenMode mode, DosFile& file) const;
  int Delete(const ShortString& path) const;
  // Renames or moves a file or directory on its drive (17 to another drive);
  // the new name must not exist.
  int Rename(const ShortString& from, const ShortString& to) const;
  // Puts the file from in the place of the file to in one step, so that at
  // every moment to holds either its old or its new content in full: from
  // is forced to the disk, then renamed over to. The replacement keeps to's
  // owner (where the host allows), permissions and DOS attributes; only its
  // content, its time stamp and the execute bits it has (for those who may
  // read to) are its own. It is refused with 5, and both files stay, where
  // an open of to for writing would be refused: a write-protected
  // drive, a read-only to, another open that denies writing. A link in place
  // of to is followed; the file it names must lie on from's file system
  // (else 17). A missing to makes it a plain rename.
  int Replace(const ShortString& from, const ShortString& to) const;

  // A rewrite of a file through a replacement of its own, which the
  // replacement is held open for until it is in place:
  //   OpenToReplace(path, old)          hold the file, read its old content
  //   CreateReplacement(path, base, r)  write the new content into r
  //   Replace(r, old)                   put it in place (or DiscardReplacement)
  // Two programs that rewrite one file go one after the other: the second
  // is refused with 5 while the first holds the file. Readers are never
  // kept out and see the old or the new content in full: from the moment
  // the replacement has the file's name until it is closed, its open reads
  // and denies writing, as the hold of the old file did.
  //
  // Opens an existing file for reading and holds it as an open for writing
  // that denies writing would: 5 while another open writes it or denies
  // writing to it. The handle holds the file that the name names when the
  // open is done; one that met another program's replacement is made again.
  int OpenToReplace(const ShortString& path, DosFile& file) const;
  // Creates the file that is to take target's place: new and empty, opened
  // read/write denying all, beside the file target names (beside the file a
  // link names, so that the replacement stays on its file system), under the
  // first of the names base + ".$$$", base + "1.$$$", ... that no open holds.
  // A file of such a name that no open holds was left by a program that ended
  // before its replacement was done, and is taken over, so that a crash
  // leaves nothing that a later rewrite trips over. It gets the execute bits
  // where target's name asks for them.
  int CreateReplacement(const ShortString& target, std::string_view base, DosFile& file) const;
  // Puts an open replacement in the place of the file held by OpenToReplace,
  // as Replace does; the held file must have lost its read-only attribute.
  // Both stay open for the caller to close; on Windows, which renames over
  // no open file, the hold ends just before the rename (held is closed), a
  // rename that meets another program's open of the file waits for it (up to
  // a second), and one that another rewrite overtook meanwhile is refused
  // with 5: the rewrite is then made again from what the file holds.
  int Replace(DosFile& replacement, DosFile& held) const;
  // The same for a file that is not held: to is opened for the replacement
  // as Replace opens it; a missing to is simply created by the rename.
  // Without kSurvivesCrash the replacement is not forced to the disk first.
  int Replace(DosFile& replacement, const ShortString& to,
              Durability durability = Durability::kSurvivesCrash) const;
  // Deletes a replacement that is given up, and closes it.
  int DiscardReplacement(DosFile& replacement) const;
  // Deletes a file of the series CreateReplacement names after base (given
  // as found in its directory) that no open holds: one that a program left
  // behind when it ended before its replacement was done. 5 while an open
  // holds it; a name outside the series is never touched (5).
  int DeleteLeftOverReplacement(const ShortString& path, std::string_view base) const;
  int MakeDirectory(const ShortString& path) const;
  int RemoveDirectory(const ShortString& path) const;
  int ChangeDirectory(const ShortString& path) const;
  // The current directory of a drive (0: the current one), "C:\DIR" or "C:\".
  int GetCurrentDirectory(char drive, ShortString& path) const;
  // The absolute path of an existing file or directory, "." and ".." and a
  // relative start resolved, each name as the disk spells it: "C:\\QEL3",
  // "C:\\" at the root. 2, 3 or 152 as for an open.
  int FullPath(const ShortString& path, ShortString& full) const;
  // The same with every symbolic link on the way resolved (Win32's final
  // path name): where the file or directory really lies, through the drive
  // whose root is the longest prefix of that host place. 3 for a place that
  // no drive holds, or that a path cannot name (too long, or a name the code
  // page cannot show).
  int FinalPath(const ShortString& path, ShortString& final) const;
  // True when the path names an existing file or directory.
  bool Exists(const ShortString& path) const;

  int GetAttributes(const ShortString& path, std::uint8_t& attributes) const;
  int SetAttributes(const ShortString& path, std::uint8_t attributes) const;

  // Attribute mask: normal, read-only and archive entries are always found;
  // hidden, system and directory entries only when the mask holds their bit.
  // No match gives 2 (3 for a missing directory); the end of a search 18.
  int FindFirst(const ShortString& pattern, std::uint8_t attributeMask, FindState& search) const;
  int FindNext(FindState& search) const;

  // Free bytes for the user on a drive (0: the current one).
  int DiskFree(char drive, std::int64_t& bytes) const;

  // The host path of a DOS path (an existing file, or one that could be
  // created), for handing a file to a host program.
  int HostPath(const ShortString& path, std::string& hostPath) const;
  // The DOS name of a host path, through the drive that holds it.
  bool DosPathOfHost(const std::string& hostPath, ShortString& path) const;

 private:
  enum class Existing { kEmptied, kRefused, kKept };  // what a create does to a file that is there
  int CreateFile(const ShortString& path, OpenMode mode, DosFile& file, Existing existing) const;
  // A replacement about to take its target's name gives up the marks that
  // would keep readers of that name out.
  static void NarrowForItsName(DosFile& replacement);

  CodePage page_;
};

const FileServices& Dos();
const FileServices& Win32();

// True when a name (in either code page) matches a pattern by the Win32 find
// rules: "*" any run, "?" one character or none at a dot or at the end of
// the name (A?.TXT finds A.TXT), "*.*" every name, a trailing "." names
// without extension; letters compare case-insensitively.
bool MatchesWildcard(CodePage page, std::string_view pattern, std::string_view name);
// True for a name that holds "*" or "?".
bool HasWildcards(std::string_view name);
// The directory of a search pattern (with its last separator, or "C:"; empty
// for the current one) and the name the entries must match.
void SplitSearchPattern(std::string_view pattern, std::string_view& dir, std::string_view& name);

// True for a name of the series CreateReplacement names after base (base +
// ".$$$", base + "1.$$$", ...), in any case.
bool IsReplacementName(std::string_view name, std::string_view base);

// True for a name that DOS would run: it ends in .EXE, .COM or .BAT, in any
// case. Such files get the execute bits.
bool IsProgramName(std::string_view name);
// True for a name that ends in .BAT, in any case: the command interpreter runs it.
bool IsBatchName(std::string_view name);

}  // namespace plat
