#include "sorter/message_files.h"

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "sorter/sorter_files.h"
#include "sorter/utilities.h"

namespace sorter {
namespace {

void EncodeRecord(std::uint16_t value, std::uint8_t (&bytes)[2]) {
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

ShortString StoreFile(const SorterConfig& config, const ShortString& name) {
  return config.rootDir + "\\GATES\\FILES\\" + name;
}

ShortString ReadMessageLine(plat::TextFile& message) {
  return message.Eof() ? ShortString("999") : message.ReadLine();
}

bool IsStoreFileName(const ShortString& value) {
  return !value.empty() && !value.contains(':') && !value.contains('\\') && !value.contains('/') &&
         value != "." && value != "..";
}

std::int16_t ReadOutstanding(plat::RecordFile& status) {
  std::uint8_t bytes[2] = {};
  status.Seek(1);
  status.Read(bytes);
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteOutstanding(plat::RecordFile& status, std::int16_t outstanding) {
  std::uint8_t bytes[2];
  EncodeRecord(static_cast<std::uint16_t>(outstanding), bytes);
  status.Seek(1);
  status.Write(bytes);
}

bool AppendIndexEntry(const SorterConfig& config, const ShortString& gateDir, const ShortString& base,
                      std::uint16_t lineNo) {
  const ShortString name = IndexFile(gateDir, base);
  plat::RecordFile index(plat::Dos(), 2);
  const int e = RetryWhileDenied([&] {
    int result = ResetRecords(index, name, kExclusive);
    if (result == plat::kFileNotFound || result == plat::kPathNotFound) {
      MakeDirectory(gateDir);  // it may exist already; a real failure shows at the create
      result = RewriteRecords(index, name, kExclusive);
    }
    return result;
  });
  if (e != plat::kOk) {
    // The run ends with status 0 all the same; the log tells the administrator why.
    LogLineWithCode(config, "Error opening " + name + " ", e);
    return false;
  }
  std::uint8_t bytes[2];
  EncodeRecord(lineNo, bytes);
  index.Seek(index.FileSize());
  index.Write(bytes);
  index.Close();
  return true;
}

}  // namespace sorter
