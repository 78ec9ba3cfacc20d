/*
 * Turns the bytes of a link into a ShellLinkFile in one forward pass. ReadShellLink checks the
 * fixed header, whose flags tell which optional parts follow, and then reads those parts in file
 * order. One offset, at, runs through them all: each part moves it past itself, because the next
 * part has no other record of where it begins. Reads of numbers and strings go through Bytes,
 * which checks them against the file's length. The first part that does not fit ends the reading
 * with a message, and what was read before it stays in link.
 */
#include "tests/support/shell_link.h"

#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace testing_support {
namespace {

// Also the offset of the first optional part, as the header has a fixed length: 76 bytes.
constexpr std::uint32_t kHeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046} as it lies in the file.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Each bit announces one optional part, except kIsUnicode, which gives the encoding of the
// StringData.
enum LinkFlag : std::uint32_t {
  kHasLinkTargetIdList = 0x1,
  kHasLinkInfo = 0x2,
  kHasName = 0x4,
  kHasRelativePath = 0x8,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};
// A bit of the LinkInfo's own flags, not of the header's.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;

// A surrogate pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600, written as F0 9F 98 80. A surrogate without its partner is taken as a character by
// itself, in the three-byte form.
std::string Utf8OfUtf16(std::u16string_view text) {
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, 0xE9 becomes C3 A9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Little-endian reads within the file's bytes; each says false past the end.
class Bytes {
 public:
  explicit Bytes(const std::string& bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  // On false the value keeps what it held, so callers set it to zero first.
  bool U16(std::size_t at, std::uint16_t& value) const {
    if (at + 2 > bytes_.size()) return false;
    value = static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& value) const {
    if (at + 4 > bytes_.size()) return false;
    value = Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | static_cast<std::uint32_t>(Byte(at + 3)) << 24;
    return true;
  }
  // A string of count characters, UTF-16 or ANSI.
  bool Chars(std::size_t at, std::size_t count, bool unicode, std::string& text) const {
    // The count is in characters, the bounds check in bytes: 5 characters take 10 bytes in UTF-16
    // and 5 in ANSI.
    const std::size_t length = unicode ? 2 * count : count;
    if (at + length > bytes_.size()) return false;
    text = unicode ? Utf16(at, count) : plat::ToUtf8(plat::CodePage::kAnsi1252, bytes_.substr(at, count));
    return true;
  }
  // A string ended by a zero, UTF-16 or ANSI, that lies wholly before end.
  bool ZeroEnded(std::size_t at, std::size_t end, bool unicode, std::string& text) const {
    const std::size_t step = unicode ? 2 : 1;
    // Goes by whole characters, so that the zero high byte of a UTF-16 letter does not end the
    // string: 41 00 00 00 ends at the second pair, with a count of 1.
    for (std::size_t i = at; i + step <= end && i + step <= bytes_.size(); i += step) {
      if (Byte(i) != 0 || (unicode && Byte(i + 1) != 0)) continue;
      return Chars(at, (i - at) / step, unicode, text);
    }
    return false;
  }

 private:
  // Through unsigned char, or a byte above 0x7F could be sign-extended and spoil the bits it is
  // combined with.
  std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  std::string Utf16(std::size_t at, std::size_t count) const {
    std::u16string wide;
    for (std::size_t i = 0; i < count; ++i) wide += static_cast<char16_t>(Byte(at + 2 * i) | Byte(at + 2 * i + 1) << 8);
    return Utf8OfUtf16(wide);
  }
  // Only a reference: the file's string must outlive this object.
  const std::string& bytes_;
};

std::string ReadIdList(const Bytes& bytes, std::size_t& at, ShellLinkFile& link) {
  std::uint16_t listSize = 0;
  if (!bytes.U16(at, listSize)) return "the LinkTargetIDList has no size";
  // The list size leaves out its own two bytes. With at = 76 and items of 20 and 8 bytes, the size
  // is 20 + 8 + 2 = 30 and the end 108; the terminal item lies at 106.
  const std::size_t end = at + 2 + listSize;
  if (end > bytes.size()) return "the LinkTargetIDList runs past the end of the file";
  for (std::size_t item = at + 2;;) {
    std::uint16_t itemSize = 0;
    if (item + 2 > end || !bytes.U16(item, itemSize)) return "the LinkTargetIDList has no terminal item";
    if (itemSize == 0) {
      if (item + 2 != end) return "the LinkTargetIDList's terminal item is not at its end";
      break;
    }
    // An item's size counts its own two bytes, so less than 2 cannot be right.
    if (itemSize < 2 || item + itemSize > end) return "an item of the LinkTargetIDList runs past the list";
    ++link.idListItems;
    item += itemSize;
  }
  at = end;
  return {};
}

// The offsets inside a LinkInfo count from its own start, so each has at added to it.
std::string ReadLinkInfo(const Bytes& bytes, std::size_t& at, ShellLinkFile& link) {
  std::uint32_t size = 0, headerSize = 0, flags = 0, localBase = 0, suffix = 0;
  if (!bytes.U32(at, size) || !bytes.U32(at + 4, headerSize) || !bytes.U32(at + 8, flags) ||
      !bytes.U32(at + 16, localBase) || !bytes.U32(at + 24, suffix))
    return "the LinkInfo is cut short";
  const std::size_t end = at + size;
  // 28 bytes reach just past the suffix offset, the last field that each LinkInfo must have here.
  if (size < 28 || headerSize < 28 || headerSize > size || end > bytes.size())
    return "the LinkInfo's sizes do not fit the file";
  std::uint32_t localBaseUnicode = 0, suffixUnicode = 0;
  // The two Unicode offsets exist only in a header of at least 36 bytes; in a shorter one these
  // bytes already belong to the data.
  const bool unicode = headerSize >= 0x24 && bytes.U32(at + 28, localBaseUnicode) && bytes.U32(at + 32, suffixUnicode);
  if ((flags & kVolumeIdAndLocalBasePath) != 0) {
    const bool read = unicode && localBaseUnicode != 0
                          ? bytes.ZeroEnded(at + localBaseUnicode, end, true, link.localBasePath)
                          : bytes.ZeroEnded(at + localBase, end, false, link.localBasePath);
    if (!read) return "the LinkInfo's local base path runs past it";
  }
  // Read whatever the flags say; an empty suffix still needs its ending zero.
  const bool read = unicode && suffixUnicode != 0 ? bytes.ZeroEnded(at + suffixUnicode, end, true, link.commonPathSuffix)
                                                  : bytes.ZeroEnded(at + suffix, end, false, link.commonPathSuffix);
  if (!read) return "the LinkInfo's common path suffix runs past it";
  // By the stated size, not by the strings read, so that blocks not looked at here are skipped
  // too.
  at = end;
  return {};
}

}  // namespace

std::string ReadShellLink(const std::string& file, ShellLinkFile& link) {
  link = ShellLinkFile();
  const Bytes bytes(file);
  std::uint32_t headerSize = 0, iconIndex = 0;
  // With the whole header known to be there, the reads at fixed offsets below cannot fail, and
  // their results are not checked.
  if (!bytes.U32(0, headerSize) || headerSize != kHeaderSize || file.size() < kHeaderSize)
    return "no shell link header";
  if (std::memcmp(file.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0) return "not the shell link class";
  bytes.U32(20, link.flags);
  bytes.U32(24, link.fileAttributes);
  bytes.U32(56, iconIndex);
  // The index is signed: 0xFFFFFFFF means -1.
  link.iconIndex = static_cast<std::int32_t>(iconIndex);
  bytes.U32(60, link.showCommand);
  bytes.U16(64, link.hotKey);

  std::size_t at = kHeaderSize;
  if ((link.flags & kHasLinkTargetIdList) != 0)
    if (std::string wrong = ReadIdList(bytes, at, link); !wrong.empty()) return wrong;
  if ((link.flags & kHasLinkInfo) != 0)
    if (std::string wrong = ReadLinkInfo(bytes, at, link); !wrong.empty()) return wrong;
  const bool unicode = (link.flags & kIsUnicode) != 0;
  // In the order in which the strings lie in the file; another order would put them into the wrong
  // fields.
  const std::pair<LinkFlag, std::string*> strings[] = {{kHasName, &link.name},
                                                       {kHasRelativePath, &link.relativePath},
                                                       {kHasWorkingDir, &link.workingDirectory},
                                                       {kHasArguments, &link.arguments},
                                                       {kHasIconLocation, &link.iconLocation}};
  for (const auto& [flag, text] : strings) {
    if ((link.flags & flag) == 0) continue;
    std::uint16_t count = 0;
    if (!bytes.U16(at, count) || !bytes.Chars(at + 2, count, unicode, *text))
      return "a string of the StringData runs past the end of the file";
    // Some writers count a terminating zero; the shell reads up to it.
    while (!text->empty() && text->back() == '\0') text->pop_back();
    // Moves by the stored count, not by the trimmed text: a count of 5 takes 12 bytes in UTF-16, 7
    // in ANSI.
    at += 2 + (unicode ? 2u * count : count);
  }
  return {};
}

}  // namespace testing_support
