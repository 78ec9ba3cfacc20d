#include "platform/codepage.h"

#include <array>

namespace plat {
namespace {

// Upper halves (0x80..0xFF); the lower halves are ASCII in both pages.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// 0x80..0x9F of 1252; 0xA0..0xFF are Latin-1. The holes stand for C1 controls.
constexpr char16_t kCp1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Look-alikes for the characters that one page has and the other lacks.
char FallbackFor(char32_t ch) {
  // Reached only after the exact search has failed. The results are all ASCII, so they are valid
  // in either page.
  switch (ch) {
    case 0x20AC: return 'E';
    case 0x201A: return ',';
    case 0x201E: case 0x201C: case 0x201D: return '"';
    case 0x2026: return '.';
    case 0x2020: case 0x2021: return '+';
    case 0x02C6: return '^';
    case 0x2030: return '%';
    case 0x0160: return 'S';
    case 0x0161: return 's';
    case 0x2039: return '<';
    case 0x203A: return '>';
    case 0x0152: return 'O';
    case 0x0153: return 'o';
    case 0x017D: return 'Z';
    case 0x017E: return 'z';
    case 0x0178: return 'Y';
    case 0x2018: case 0x2019: return '\'';
    case 0x2022: return '*';
    case 0x2013: case 0x2014: return '-';
    case 0x02DC: return '~';
    case 0x2122: return 'T';
    case 0x0131: return 'i';
    case 0x2017: return '_';
    case 0x2502: case 0x2551: case 0x2524: case 0x2563: case 0x251C: case 0x2560: return '|';
    case 0x2500: case 0x2550: case 0x2534: case 0x2569: case 0x252C: case 0x2566: return '-';
    case 0x2510: case 0x2557: case 0x2514: case 0x255A: case 0x2518: case 0x255D:
    case 0x250C: case 0x2554: case 0x253C: case 0x256C: return '+';
    case 0x2591: case 0x2592: case 0x2593: case 0x2588: case 0x2584: case 0x2580: case 0x25A0: return '#';
    // Also taken by the 1252 holes: byte 0x81 stands for U+0081, which 850 lacks, and becomes '?'.
    default: return '?';
  }
}

// Both directions worked out once for all 256 bytes, so converting a character is a single lookup.
// The tables are not inverses: byte 0xB3 of 850, a vertical line, becomes '|' in 1252 and stays
// '|' on the way back.
struct Tables {
  std::array<std::uint8_t, 256> oemToAnsi{}, ansiToOem{};

  Tables() {
    for (int c = 0; c < 256; ++c) {
      const auto b = static_cast<std::uint8_t>(c);
      oemToAnsi[c] = Convert(CodePage::kOem850, CodePage::kAnsi1252, b);
      ansiToOem[c] = Convert(CodePage::kAnsi1252, CodePage::kOem850, b);
    }
  }

  static std::uint8_t Convert(CodePage from, CodePage to, std::uint8_t b) {
    const char32_t ch = ToUnicode(from, b);
    std::uint8_t out = 0;
    if (FromUnicode(to, ch, out)) return out;
    return static_cast<std::uint8_t>(FallbackFor(ch));
  }
};

const Tables& GetTables() {
  // Built at the first call; the language makes this initialisation happen once even when threads
  // race for it.
  static const Tables tables;
  return tables;
}

// Every small letter of both pages lies below this character (the last is
// U+017E, z with caron, of 1252).
constexpr char32_t kFoldedRange = 0x180;

}  // namespace

// Writes one to three bytes, so ch must not exceed U+FFFF; the characters of both pages lie below
// that. U+00E9 takes the middle branch and becomes C3 A9.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Uses a table that starts as the identity and then takes over the small-to-capital pairs of both
// pages, so a character that is no small letter in either page comes back unchanged.
char32_t UpperCase(char32_t ch) {
  if (ch < 0x80) return ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
  static const std::array<char32_t, kFoldedRange> fold = [] {
    std::array<char32_t, kFoldedRange> table{};
    for (char32_t c = 0; c < kFoldedRange; ++c) table[c] = c;
    for (CodePage page : {CodePage::kOem850, CodePage::kAnsi1252}) {
      for (int b = 0x80; b < 0x100; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t capital = UpperCase(page, byte);
        // The test also guards the index: box-drawing characters such as U+2502 lie far outside
        // the table and must not reach the assignment. It keeps one page from undoing a pair of
        // the other as well; where both have a pair for a character, 1252 comes last and wins.
        if (capital != byte) table[ToUnicode(page, byte)] = ToUnicode(page, capital);
      }
    }
    return table;
  }();
  return ch < kFoldedRange ? fold[ch] : ch;
}

// Reads one character at i, which must be below text.size(). On success i moves past the sequence;
// on failure i stays, though ch may already have been overwritten.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& ch) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  int extra = 0;
  if (lead < 0x80) { ch = lead; ++i; return true; }
  // The lead byte's high bits give the number of continuation bytes and its low bits the top of
  // the character. A stray continuation byte, 0x80 to 0xBF, fits no pattern and fails.
  if ((lead & 0xE0) == 0xC0) { ch = lead & 0x1F; extra = 1; }
  else if ((lead & 0xF0) == 0xE0) { ch = lead & 0x0F; extra = 2; }
  else if ((lead & 0xF8) == 0xF0) { ch = lead & 0x07; extra = 3; }
  else return false;
  // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
  // fails before anything past it is read.
  if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto cont = static_cast<std::uint8_t>(text[i + k]);
    if ((cont & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
    ch = (ch << 6) | (cont & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values beyond Unicode. C0 80, for instance, decodes to
  // 0, which is below the 0x80 that a two-byte form must reach.
  if (ch < kMinimum[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

// Gives a character for every byte, so it cannot fail. From 0xA0 up, a 1252 byte is its own code
// point and needs no table.
char32_t ToUnicode(CodePage page, std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (page == CodePage::kOem850) return kCp850High[byte - 0x80];
  if (byte < 0xA0) return kCp1252C1[byte - 0x80];
  return byte;
}

// Exact matches only; when it returns false, byte is left untouched and the choice of a substitute
// is the caller's.
bool FromUnicode(CodePage page, char32_t ch, std::uint8_t& byte) {
  if (ch < 0x80) {
    byte = static_cast<std::uint8_t>(ch);
    return true;
  }
  // Spares the search for the Latin-1 part of 1252; the characters of 0x80 to 0x9F still go
  // through the loop.
  if (page == CodePage::kAnsi1252 && ch >= 0xA0 && ch <= 0xFF) {
    byte = static_cast<std::uint8_t>(ch);
    return true;
  }
  // The pages are small; a linear search is cheaper than keeping a map.
  for (int c = 0x80; c < 0x100; ++c) {
    if (ToUnicode(page, static_cast<std::uint8_t>(c)) == ch) {
      byte = static_cast<std::uint8_t>(c);
      return true;
    }
  }
  return false;
}

std::string ToUtf8(CodePage page, std::string_view bytes) {
  const std::size_t ascii = AsciiPrefix(bytes);
  std::string out(bytes.substr(0, ascii));
  if (ascii == bytes.size()) return out;
  // Only an estimate: a character may take three bytes, and the string then grows by itself.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes.substr(ascii)) AppendUtf8(out, ToUnicode(page, static_cast<std::uint8_t>(c)));
  return out;
}

// Strict: malformed UTF-8 or a character missing from the page ends the conversion with false, and
// bytes then holds just the part before it. The input must not be a view of bytes, which is
// cleared first.
bool FromUtf8(CodePage page, std::string_view utf8, std::string& bytes) {
  bytes.clear();
  bytes.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {  // the common case: plain ASCII
      bytes.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    char32_t ch = 0;
    std::uint8_t b = 0;
    // The order matters: DecodeUtf8 sets ch and moves i on, and FromUnicode then needs that ch.
    if (!DecodeUtf8(utf8, i, ch) || !FromUnicode(page, ch, b)) return false;
    bytes.push_back(static_cast<char>(b));
  }
  return true;
}

std::uint8_t OemToAnsiChar(std::uint8_t byte) { return GetTables().oemToAnsi[byte]; }
std::uint8_t AnsiToOemChar(std::uint8_t byte) { return GetTables().ansiToOem[byte]; }

// Converts in place, one byte for one, so the length never changes. Look-alikes cannot be told
// from real characters afterwards, so converting back does not always restore the text.
void OemToAnsi(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(OemToAnsiChar(static_cast<std::uint8_t>(text[i])));
}
void AnsiToOem(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(AnsiToOemChar(static_cast<std::uint8_t>(text[i])));
}
void OemToAnsi(std::string& text) { OemToAnsi(text.data(), text.size()); }
void AnsiToOem(std::string& text) { AnsiToOem(text.data(), text.size()); }

std::string HostNameToCodePage(CodePage page, std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    std::uint8_t b = '?';
    if (!DecodeUtf8(utf8, i, ch)) {
      ++i;
    } else if (!FromUnicode(page, ch, b)) {
      b = '?';
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

}  // namespace plat
