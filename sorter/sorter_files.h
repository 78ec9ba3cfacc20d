// Every file, directory and search operation of the sorter goes through
// here, so that each name reaches the DOS file services as the build must
// hand it over (converted to OEM in the Windows build, ended at its first
// NUL as DOS ends the names it is given) and each name DOS returns comes back
// in the build's character set. Results are DOS codes.
#pragma once

#include <cstdint>

#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/open_mode.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace sorter {

// Read access that lets everyone else read and write: INI files, tables,
// messages. Several sorters and the gates read them at once.
constexpr plat::OpenMode kReadShared{plat::Access::kRead, plat::Sharing::kDenyNone};
// Read and write, everyone else denied (open mode 18): the lock of a status
// file, and the append to an index file.
constexpr plat::OpenMode kExclusive{plat::Access::kReadWrite, plat::Sharing::kDenyAll};

// The name as DOS reads it: up to its first NUL.
ShortString NameUpToNul(const ShortString& name);

// A name in DOS's own character set (OEM), which the build hands over as it
// is: a gate's directory, which both builds must name alike whatever
// character set their strings are in (gate_sections.h).
struct DosName {
  ShortString name;
  friend bool operator==(const DosName&, const DosName&) = default;
};

int ResetText(plat::TextFile& file, const ShortString& name, plat::OpenMode mode = kReadShared);
// Opens the gateway's INI file for reading as the INI engine's readers do: a
// program that holds it against readers for a moment is waited for (up to 10
// seconds); 5 after that.
int ResetIniFile(plat::TextFile& file, const ShortString& name);
int RewriteText(plat::TextFile& file, const ShortString& name);
int ResetRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode);
int RewriteRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode);
// Opens the file, or creates it empty when there is none: 3 without its directory.
int OpenOrCreateRecords(plat::RecordFile& file, const DosName& name, plat::OpenMode mode);
int OpenFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode);
// Create a file whose name no one has yet; 80 when the name is taken.
int CreateNewRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode);
int CreateNewFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode);
int DeleteFile(const ShortString& name);
// Puts the file from in the place of to in one step: to holds its old or its
// new content at every moment.
int ReplaceFile(const ShortString& from, const ShortString& to);
// Gives a file a name that no file has; an open of it stays open.
int RenameFile(const ShortString& from, const ShortString& to);
int MakeDirectory(const ShortString& name);
int MakeDirectory(const DosName& name);
// True when the name exists; nothing is opened, so no one else's open is
// disturbed by the look.
bool FileExists(const ShortString& name);
bool FileExists(const DosName& name);
int FindFirst(const ShortString& pattern, std::uint8_t attributeMask, plat::FindState& search, ShortString& found);
int FindNext(plat::FindState& search, ShortString& found);
int CurrentDirectory(ShortString& directory);

// Ends the run with the failure of an operation on a file that the run
// cannot do without.
inline void CheckFileOperation(int code, const char* operation, const ShortString& name) {
  if (code != 0) plat::ThrowIoError(code, std::string(operation) + "(" + name.str() + ")");  // the place only for a failure
}

}  // namespace sorter
