#include "sorter/pass_mark.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "sorter/message_files.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// A record: its length (16 bits), the layout's version, the fixed fields,
// then the strings, each a length byte and its characters. All numbers are
// little-endian, as in the gates' files. The first record of a mark stands
// at its start; every later one follows the marker FF FF, which no line of a
// header of fewer than 65535 lines can be numbered.
//
// Version 1 is the layout of earlier builds, whose marks hold one record,
// written over in place, and line numbers: they read as marks whose record
// was never replaced, and the changes a pass makes to them are appended.
constexpr std::uint8_t kVersion = 2;
constexpr std::uint8_t kEarlierVersion = 1;
constexpr std::uint16_t kRecordMarker = 0xFFFF;
constexpr std::size_t kMarkerSize = 2;
constexpr std::size_t kRoutedSize = 2;
// Bytes 0 to 13; the first string's length byte is at 14.
constexpr std::size_t kFixedSize = 14;
// Room for seven strings of full length: 14 + 7 * 256 = 1806 bytes. Another string in the record
// needs a higher factor here, or Writer would run past the array.
constexpr std::size_t kMaxSize = kFixedSize + 7 * (1 + ShortString::kMaxLength);
constexpr auto kLastStep = static_cast<std::uint8_t>(NoticeStep::kSealing);

// The maker of a mark holds it open without denying anything: every other
// open of a mark is exclusive, and so fails while anyone holds it.
constexpr plat::OpenMode kMade{plat::Access::kReadWrite, plat::Sharing::kDenyNone};

// A record as it is appended: the marker, when it follows others, and the record.
using Bytes = std::array<std::uint8_t, kMarkerSize + kMaxSize>;

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

class Writer {
 public:
  explicit Writer(std::uint8_t* bytes) : bytes_(bytes) {}
  void String(const ShortString& text) {
    bytes_[size_++] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&bytes_[size_], text.data(), text.size());
    size_ += text.size();
  }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* bytes_;
  std::size_t size_ = kFixedSize;
};

class Reader {
 public:
  Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool String(ShortString& text) {
    if (at_ >= size_ || at_ + 1 + bytes_[at_] > size_) return false;
    const std::size_t length = bytes_[at_];
    text = std::string_view(reinterpret_cast<const char*>(&bytes_[at_ + 1]), length);
    at_ += 1 + length;
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = kFixedSize;
};

// The record at bytes; its size.
std::size_t Encode(const PassRecord& r, std::uint8_t* bytes) {
  Writer writer(bytes);
  for (const ShortString* text :
       {&r.alert.name, &r.failure.name, &r.parent, &r.sender, &r.subject, &r.noRouteList, &r.infected})
    writer.String(*text);
  Put16(&bytes[0], static_cast<std::uint16_t>(writer.size()));
  bytes[2] = kVersion;
  bytes[3] = static_cast<std::uint8_t>(r.kind);
  bytes[4] = r.scanning ? 1 : 0;
  bytes[5] = static_cast<std::uint8_t>(r.phase);
  Put16(&bytes[6], r.routed);
  Put16(&bytes[8], static_cast<std::uint16_t>(r.before));
  Put16(&bytes[10], static_cast<std::uint16_t>(r.noRoute));
  bytes[12] = static_cast<std::uint8_t>(r.alert.step);
  bytes[13] = static_cast<std::uint8_t>(r.failure.step);
  return writer.size();
}

// The record of the available bytes at bytes: its size, 0 when they hold
// none whole.
std::size_t Decode(const std::uint8_t* bytes, std::size_t available, PassRecord& r) {
  if (available < kFixedSize || (bytes[2] != kVersion && bytes[2] != kEarlierVersion)) return 0;
  const std::size_t size = Get16(&bytes[0]);
  if (size < kFixedSize || size > available) return 0;
  const auto kind = static_cast<PassKind>(bytes[3]);
  const auto phase = static_cast<PassPhase>(bytes[5]);
  if ((kind != PassKind::kSort && kind != PassKind::kNotice) || phase < PassPhase::kWriting ||
      phase > PassPhase::kRemoved || bytes[12] > kLastStep || bytes[13] > kLastStep)
    return 0;
  PassRecord read;
  read.kind = kind;
  read.scanning = bytes[4] != 0;
  read.phase = phase;
  read.routed = Get16(&bytes[6]);
  read.before = static_cast<std::int16_t>(Get16(&bytes[8]));
  read.noRoute = static_cast<std::int16_t>(Get16(&bytes[10]));
  read.alert.step = static_cast<NoticeStep>(bytes[12]);
  read.failure.step = static_cast<NoticeStep>(bytes[13]);
  Reader reader(bytes, size);
  for (ShortString* text : {&read.alert.name, &read.failure.name, &read.parent, &read.sender, &read.subject,
                            &read.noRouteList, &read.infected})
    if (!reader.String(*text)) return 0;
  r = read;
  return size;
}

// The items of a mark's bytes, the last whole one counting: the size of
// those that are whole, 0 when not even the first record is.
std::size_t ReadItems(const std::vector<std::uint8_t>& bytes, PassRecord& record) {
  std::size_t whole = Decode(bytes.data(), bytes.size(), record);
  if (whole == 0) return 0;
  while (bytes.size() - whole >= kRoutedSize) {
    const std::uint16_t value = Get16(&bytes[whole]);
    if (value != kRecordMarker) {
      if (record.phase == PassPhase::kRouting) record.routed = value;
      whole += kRoutedSize;
      continue;
    }
    const std::size_t size = Decode(&bytes[whole + kMarkerSize], bytes.size() - whole - kMarkerSize, record);
    if (size == 0) break;
    whole += kMarkerSize + size;
  }
  return whole;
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
  size_ = 0;
  Write(record);
  return plat::kOk;
}

int PassMark::Open(const SorterConfig& config, const ShortString& base, PassRecord& record) {
  name_ = MarkFile(config, base);
  if (int e = ResetRecords(file_, name_, kExclusive)) return e;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file_.FileSize()));
  bytes.resize(file_.BlockRead(bytes.data(), bytes.size()));
  size_ = static_cast<std::int64_t>(ReadItems(bytes, record));
  valid_ = size_ > 0;
  file_.Seek(size_);
  // A write cut short by a kill: what it left would stand between the whole
  // items and the next one.
  if (static_cast<std::size_t>(size_) < bytes.size()) CheckFileOperation(file_.handle().Truncate(), "Truncate", name_);
  return plat::kOk;
}

void PassMark::Write(const PassRecord& record) {
  Bytes bytes{};
  const std::size_t marker = size_ == 0 ? 0 : kMarkerSize;
  Put16(bytes.data(), kRecordMarker);
  Append(&bytes[kMarkerSize - marker], marker + Encode(record, &bytes[kMarkerSize]));
  valid_ = true;
}

void PassMark::WriteRouted(std::uint16_t line) {
  std::uint8_t bytes[kRoutedSize];
  Put16(bytes, line);
  Append(bytes, sizeof bytes);
}

void PassMark::Append(const std::uint8_t* bytes, std::size_t size) {
  file_.Write(bytes, size);
  size_ += static_cast<std::int64_t>(size);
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
