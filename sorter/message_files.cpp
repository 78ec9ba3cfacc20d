/*
 * Names the files of the store and of the gates, reads message lines, deletes attachment files,
 * and keeps the two-byte numbers of status and index files. The counter functions work on a status
 * file that the caller has open and leave it open, so its lock lasts. An index file is opened,
 * extended and closed within one call.
 */
#include "sorter/message_files.h"

#include "common/canonical.h"
#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "sorter/build.h"
#include "sorter/sorter_files.h"
#include "sorter/utilities.h"

namespace sorter {
namespace {

// Low byte first: 300 becomes 2C 01 in hex.
void EncodeRecord(std::uint16_t value, std::uint8_t (&bytes)[2]) {
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

ShortString StoreFile(const SorterConfig& config, const ShortString& name) {
  return config.rootDir + "\\GATES\\FILES\\" + name;
}

// No dot is added before IDX, so base has to end with one.
DosName IndexFile(const DosName& gateDir, const ShortString& base) {
  return {gateDir.name + "\\" + ToDosName(NameUpToNul(base)) + "IDX"};
}

// The "999" at the end of the file is no header line, so a loop over the header ends there without
// a test of its own.
ShortString ReadMessageLine(plat::TextFile& message) {
  return message.Eof() ? ShortString("999") : message.ReadLine();
}

bool IsStoreFileName(const ShortString& value) {
  const ShortString name = NameUpToNul(value);
  return !name.empty() && !name.contains(':') && !name.contains('\\') && !name.contains('/') && name != "." &&
         name != "..";
}

bool IsOwnStoreFile(const ShortString& name) {
  const ShortString dosName = NameUpToNul(name);
  const std::size_t dot = dosName.view().rfind('.');
  if (dot == std::string_view::npos) return false;
  // The canonical form makes "a.b.msg" match MSG.
  const ShortString extension = Normalized(dosName.substr(dot + 1));
  for (const char* own : {"MSG", "STA", "IDX", "PAS", "$$$", "FLG"})
    if (extension == own) return true;
  return false;
}

// The skipped values return kOk too, so that they don't hold up the message's removal; another
// code makes the caller leave the message and its mark for a later run.
int DeleteAttachmentFile(const SorterConfig& config, const ShortString& value) {
  if (!IsStoreFileName(value)) return plat::kOk;  // names no file of the store: nothing of ours to delete
  if (IsOwnStoreFile(value)) {
    LogLine(config, "Attachment names a file of the store: " + NameUpToNul(value));
    return plat::kOk;
  }
  const int e = DeleteFile(StoreFile(config, value));
  // A file already gone is what the removal wants.
  return e == plat::kFileNotFound ? plat::kOk : e;
}

std::int16_t ReadOutstanding(plat::RecordFile& status) {
  std::uint8_t bytes[2] = {};
  status.Seek(1);
  status.Read(bytes);
  // The cast restores the sign: FF FF reads as -1, which counts as nothing outstanding.
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteOutstanding(plat::RecordFile& status, std::int16_t outstanding) {
  std::uint8_t bytes[2];
  EncodeRecord(static_cast<std::uint16_t>(outstanding), bytes);
  status.Seek(1);
  status.Write(bytes);
}

// Records count from 0, so record 1 exists only from a size of two on.
bool HoldsOutstanding(plat::RecordFile& status) { return status.FileSize() >= 2; }

bool AppendIndexEntry(const SorterConfig& config, const DosName& gateDir, const ShortString& base,
                      std::uint16_t lineNo, IndexEntry mode) {
  const DosName name = IndexFile(gateDir, base);
  plat::RecordFile index(plat::Dos(), 2);
  // The whole open is repeated, so a directory removed between two tries is made again.
  const int e = RetryWhileDenied([&] {
    int result = OpenOrCreateRecords(index, name, kExclusive);
    if (result == plat::kPathNotFound) {
      MakeDirectory(gateDir);  // another sorter may have made it; a real failure shows at the open
      result = OpenOrCreateRecords(index, name, kExclusive);
    }
    return result;
  });
  if (e != plat::kOk) {
    // The run ends with status 0 all the same; the log tells the administrator why.
    LogLineWithCode(config, "Error opening " + FromDosName(name.name) + " ", e);
    return false;
  }
  std::uint8_t bytes[2];
  EncodeRecord(lineNo, bytes);
  if (mode == IndexEntry::kUnlessPresent) {
    // The search relies on the newly opened file standing at record 0.
    const std::int64_t records = index.FileSize();
    std::uint8_t held[2];
    for (std::int64_t r = 0; r < records; ++r) {
      index.Read(held);
      if (held[0] == bytes[0] && held[1] == bytes[1]) {
        index.Close();
        return true;
      }
    }
  }
  // Without a search the file still stands at its start, and the write would replace the first
  // entry.
  index.SeekPastLast();
  index.Write(bytes);
  index.Close();
  return true;
}

}  // namespace sorter
