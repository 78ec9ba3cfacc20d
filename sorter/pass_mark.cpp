/*
 * Keeps the progress of a pass in a file beside the message, so that a later pass can go on from
 * it. The file is one encoded PassRecord, followed during routing by two-byte line numbers. Create
 * or Open comes first, since the other methods use the file and name they set; Write then replaces
 * the whole content, WriteRouted adds a line number, and Open takes the last one as the record's
 * routed value.
 */
#include "sorter/pass_mark.h"

#include <array>
#include <cstring>

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "sorter/message_files.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// The record: its length (16 bits), the layout's version, the fixed fields,
// then the strings, each a length byte and its characters. All numbers are
// little-endian, as in the gates' files.
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kRoutedOffset = 6;
// Bytes 0 to 13; the first string's length byte is at 14.
constexpr std::size_t kFixedSize = 14;
// Room for seven strings of full length: 14 + 7 * 256 = 1806 bytes. Another string in the record
// needs a higher factor here, or Writer would run past the array.
constexpr std::size_t kMaxSize = kFixedSize + 7 * (1 + ShortString::kMaxLength);
constexpr auto kLastStep = static_cast<std::uint8_t>(NoticeStep::kSealing);

// The maker of a mark holds it open without denying anything: every other
// open of a mark is exclusive, and so fails while anyone holds it.
constexpr plat::OpenMode kMade{plat::Access::kReadWrite, plat::Sharing::kDenyNone};

using Bytes = std::array<std::uint8_t, kMaxSize>;

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// Places strings from byte 14 on, leaving the fixed fields for Encode to fill. It checks no bounds
// and relies on kMaxSize.
class Writer {
 public:
  explicit Writer(Bytes& bytes) : bytes_(bytes) {}
  void String(const ShortString& text) {
    bytes_[size_++] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&bytes_[size_], text.data(), text.size());
    size_ += text.size();
  }
  std::size_t size() const { return size_; }

 private:
  Bytes& bytes_;
  std::size_t size_ = kFixedSize;
};

class Reader {
 public:
  Reader(const Bytes& bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool String(ShortString& text) {
    // The position is tested before the length byte is read, then the whole string against the
    // end. At 14 with length 5, the record must have at least 20 bytes, and the next string starts
    // at 20.
    if (at_ >= size_ || at_ + 1 + bytes_[at_] > size_) return false;
    const std::size_t length = bytes_[at_];
    text = std::string_view(reinterpret_cast<const char*>(&bytes_[at_ + 1]), length);
    at_ += 1 + length;
    return true;
  }

 private:
  const Bytes& bytes_;
  std::size_t size_;
  std::size_t at_ = kFixedSize;
};

// The strings go first because the record's length, stored in bytes 0 and 1, is known only after
// them. Their order must be the same as in Decode, which has nothing but the position to tell them
// apart.
std::size_t Encode(const PassRecord& r, Bytes& bytes) {
  Writer writer(bytes);
  for (const ShortString* text :
       {&r.alert.name, &r.failure.name, &r.parent, &r.sender, &r.subject, &r.noRouteList, &r.infected})
    writer.String(*text);
  Put16(&bytes[0], static_cast<std::uint16_t>(writer.size()));
  bytes[2] = kVersion;
  bytes[3] = static_cast<std::uint8_t>(r.kind);
  bytes[4] = r.scanning ? 1 : 0;
  bytes[5] = static_cast<std::uint8_t>(r.phase);
  Put16(&bytes[kRoutedOffset], r.routed);
  Put16(&bytes[8], static_cast<std::uint16_t>(r.before));
  Put16(&bytes[10], static_cast<std::uint16_t>(r.noRoute));
  bytes[12] = static_cast<std::uint8_t>(r.alert.step);
  bytes[13] = static_cast<std::uint8_t>(r.failure.step);
  return writer.size();
}

// Fills r as it goes: a string that does not fit gives false after the fixed fields have been set,
// so r is usable only when the result is true.
bool Decode(const Bytes& bytes, std::size_t got, PassRecord& r) {
  if (got < kFixedSize || bytes[2] != kVersion) return false;
  const std::size_t size = Get16(&bytes[0]);
  // A record cut short has fewer bytes than its stored length and is refused here, before a string
  // is read.
  if (size < kFixedSize || size > got) return false;
  const auto kind = static_cast<PassKind>(bytes[3]);
  const auto phase = static_cast<PassPhase>(bytes[5]);
  if ((kind != PassKind::kSort && kind != PassKind::kNotice) || phase < PassPhase::kWriting ||
      phase > PassPhase::kRemoved || bytes[12] > kLastStep || bytes[13] > kLastStep)
    return false;
  r.kind = kind;
  r.scanning = bytes[4] != 0;
  r.phase = phase;
  r.routed = Get16(&bytes[kRoutedOffset]);
  r.before = static_cast<std::int16_t>(Get16(&bytes[8]));
  r.noRoute = static_cast<std::int16_t>(Get16(&bytes[10]));
  r.alert.step = static_cast<NoticeStep>(bytes[12]);
  r.failure.step = static_cast<NoticeStep>(bytes[13]);
  Reader reader(bytes, size);
  for (ShortString* text :
       {&r.alert.name, &r.failure.name, &r.parent, &r.sender, &r.subject, &r.noRouteList, &r.infected})
    if (!reader.String(*text)) return false;
  return true;
}

}  // namespace

ShortString MarkFile(const SorterConfig& config, const ShortString& base) { return MessageFile(config, base, "PAS"); }

int PassMark::Create(const SorterConfig& config, const ShortString& base, const PassRecord& record) {
  name_ = MarkFile(config, base);
  int e = CreateNewRecords(file_, name_, kMade);
  // Made, but a sorter that found the new mark alone opened it before this
  // open could take it: it lets go at once.
  if (e == plat::kAccessDenied) e = RetryWhileDenied([&] { return ResetRecords(file_, name_, kMade); });
  if (e != plat::kOk) return e;
  Put(record);
  return plat::kOk;
}

int PassMark::Open(const SorterConfig& config, const ShortString& base, PassRecord& record) {
  name_ = MarkFile(config, base);
  // On failure the caller's record and valid_ stay as they were. A file that opens but cannot be
  // decoded still returns kOk, so callers must ask valid() too.
  if (int e = ResetRecords(file_, name_, kExclusive)) return e;
  Bytes bytes{};
  const std::size_t got = file_.BlockRead(bytes.data(), bytes.size());
  valid_ = Decode(bytes, got, record);
  const std::int64_t size = file_.FileSize();
  if (valid_ && record.phase == PassPhase::kRouting) {
    // The last whole line number after the record is the routing's progress.
    const std::int64_t recordSize = Get16(&bytes[0]);
    // The division drops an odd last byte. With a record of 40 bytes and a file of 45, entries is
    // 2 and the last number is read at 42.
    if (const std::int64_t entries = (size - recordSize) / 2; entries > 0) {
      std::uint8_t last[2];
      file_.Seek(recordSize + 2 * (entries - 1));
      file_.Read(last, sizeof last);
      record.routed = Get16(last);
    }
  }
  file_.Seek(size);
  return plat::kOk;
}

// Replaces the record in place. The truncation removes the rest of a longer record and any line
// numbers, which Open would otherwise take for newer progress than record.routed. It leaves the
// position right behind the record, where WriteRouted goes on.
void PassMark::Write(const PassRecord& record) {
  file_.Seek(0);
  Put(record);
  CheckFileOperation(file_.handle().Truncate(), "Truncate", name_);
}

// Writes at the current position, so Write seeks to 0 first; Create has a new, empty file and need
// not.
void PassMark::Put(const PassRecord& record) {
  Bytes bytes{};
  file_.Write(bytes.data(), Encode(record, bytes));
  valid_ = true;
}

// Adds two bytes instead of encoding the whole record for each line. Open looks at these numbers
// only in phase kRouting.
void PassMark::WriteRouted(std::uint16_t line) {
  std::uint8_t bytes[2];
  Put16(bytes, line);
  file_.Write(bytes, sizeof bytes);
}

// The name is deleted while the file is still held, so that no other sorter can open the mark
// between the two steps.
void PassMark::Delete() {
  const int e = DeleteFile(name_);
  // A mark already gone was deleted by a sorter that found it alone.
  if (e != plat::kFileNotFound) CheckFileOperation(e, "Erase", name_);
  Close();
}

// May be called with no file open, as PostNotice does when its Open has failed.
void PassMark::Close() {
  if (file_.IsOpen()) file_.Close();
}

}  // namespace sorter
