// The files of a message in the store GATES\FILES and of the gates. A message
// is handed around as its base: the eight-character name and its "."; the
// extensions MSG, STA, $$$, FLG and IDX are appended to it.
//
// Lines of M.MSG are a three-character code, a blank and the value from the
// fifth character. The header is every line before the first one that is
// "900" or greater (byte-wise; a prefix is the smaller), the end of the file
// reading as "999". Status and index files hold 16-bit little-endian records.
#pragma once

#include <cstdint>

#include "platform/record_file.h"
#include "platform/text_file.h"
#include "sorter/sorter_files.h"
#include "sorter/sorter_state.h"

namespace sorter {

// RootDir\GATES\FILES\ + name.
ShortString StoreFile(const SorterConfig& config, const ShortString& name);
// The base's file in the store: StoreFile(base + extension).
inline ShortString MessageFile(const SorterConfig& config, const ShortString& base, const char* extension) {
  return StoreFile(config, base + extension);
}
// D\ + base + "IDX": the index file of a message in a gate directory.
DosName IndexFile(const DosName& gateDir, const ShortString& base);

// The next line of a message, cut at 255 characters; "999" at the end.
ShortString ReadMessageLine(plat::TextFile& message);
inline bool IsHeaderLine(const ShortString& line) { return line < ShortString("900"); }
inline ShortString LineCode(const ShortString& line) { return line.substr(0, 3); }
inline ShortString LineValue(const ShortString& line) { return line.substr(4); }
// 201, 211, ... 291 and every code whose first character is 2 and third is 1.
inline bool IsRecipientLine(const ShortString& line) {
  return line.size() >= 3 && line[0] == '2' && line[2] == '1';
}

// True when an 802 value names a file directly inside GATES\FILES, read as
// DOS reads it (up to a NUL). The value comes from a message, so a drive, a
// directory part or ".." must never make the sorter touch a file elsewhere.
bool IsStoreFileName(const ShortString& value);
// True when a name of the store is one of the sorter's and the gates' own
// files rather than an attachment's, whatever message it belongs to: a
// message file, status file, index file, pass mark, work file or flag file
// (M.MSG, M.STA, M.IDX, M.PAS, M.$$$, M.FLG and M$.FLG), in any case.
bool IsOwnStoreFile(const ShortString& name);
// Deletes the file an 802 value names in GATES\FILES: 0, or the code of the
// failure. A value that names no file of the store is left alone, and so is
// a file already gone. A value that names one of the store's own files is
// logged and left alone: a message must never remove another, nor a file its
// own pass still needs.
int DeleteAttachmentFile(const SorterConfig& config, const ShortString& value);

// Record 1 of an open status file: the recipient deliveries outstanding.
std::int16_t ReadOutstanding(plat::RecordFile& status);
void WriteOutstanding(plat::RecordFile& status, std::int16_t outstanding);
// True when the status file holds record 1 at all.
bool HoldsOutstanding(plat::RecordFile& status);

enum class IndexEntry {
  kAppend,         // always appended
  kUnlessPresent,  // appended unless the file holds the line number already
};

// Appends a line number to D\M.IDX, creating D (one level) and the file when
// they are missing; an existing index file is never emptied. A gate that
// holds the file is waited for (up to 10 seconds). False when the entry
// cannot be written: the failure is logged and the run must stop.
bool AppendIndexEntry(const SorterConfig& config, const DosName& gateDir, const ShortString& base,
                      std::uint16_t lineNo, IndexEntry mode = IndexEntry::kAppend);

}  // namespace sorter
