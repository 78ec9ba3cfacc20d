// Code pages of the programs' platforms: OEM code page 850 (DOS, file
// contents) and ANSI code page 1252 (Windows). Host names are UTF-8; the
// layer converts at the host boundary. OEM/ANSI conversion uses tables of our
// own: exact where both pages hold the character, a close look-alike
// otherwise, as the Windows conversion does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum class CodePage { kOem850, kAnsi1252 };

// The Unicode character that a byte of the code page stands for. Every byte
// has one (the five holes of 1252 stand for the C1 controls of the same value).
char32_t ToUnicode(CodePage page, std::uint8_t byte);
// The byte for a Unicode character; false when the page cannot represent it.
bool FromUnicode(CodePage page, char32_t ch, std::uint8_t& byte);

namespace detail {

// Small letter -> capital letter pairs of code page 850 beyond ASCII.
inline constexpr std::uint8_t kCp850UpperPairs[][2] = {
    {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128}, {136, 210},
    {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146}, {147, 226}, {148, 153},
    {149, 227}, {150, 234}, {151, 235}, {155, 157}, {160, 181}, {161, 214}, {162, 224}, {163, 233},
    {164, 165}, {198, 199}, {208, 209}, {228, 229}, {231, 232}, {236, 237},
};

struct UpperTables {
  std::uint8_t oem[256]{};
  std::uint8_t ansi[256]{};
  constexpr UpperTables() {
    for (int c = 0; c < 256; ++c) {
      const int ascii = (c >= 'a' && c <= 'z') ? c - 32 : c;
      oem[c] = static_cast<std::uint8_t>(ascii);
      ansi[c] = static_cast<std::uint8_t>(ascii);
    }
    for (const auto& pair : kCp850UpperPairs) oem[pair[0]] = pair[1];
    for (int c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) ansi[c] = static_cast<std::uint8_t>(c - 0x20);
    ansi[0x9A] = 0x8A;
    ansi[0x9C] = 0x8C;
    ansi[0x9E] = 0x8E;
    ansi[0xFF] = 0x9F;
  }
};
inline constexpr UpperTables kUpperTables{};

}  // namespace detail

// Canonical upper-casing of the code page: ASCII letters, and every accented
// small letter that has a capital partner in that page. Inline: name
// comparisons upper-case every character they look at.
inline std::uint8_t UpperCase(CodePage page, std::uint8_t byte) {
  return page == CodePage::kOem850 ? detail::kUpperTables.oem[byte] : detail::kUpperTables.ansi[byte];
}

// The same upper-casing applied to Unicode, the fold under which host names
// compare: a character that either page holds is upper-cased as that page
// does it (both pages do it alike for a character they share); every other
// character stays as it is.
char32_t UpperCase(char32_t ch);

// The length of the run of ASCII (bytes below 0x80) that text starts with:
// those are the same characters in both pages and in UTF-8, and most names
// and lines are nothing else.
inline std::size_t AsciiPrefix(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && static_cast<std::uint8_t>(text[n]) < 0x80) ++n;
  return n;
}

// Byte string of the code page to UTF-8 (always possible).
std::string ToUtf8(CodePage page, std::string_view bytes);
// UTF-8 to the code page; false when the text is not valid UTF-8 or holds a
// character the page cannot represent (such a host name is invisible).
bool FromUtf8(CodePage page, std::string_view utf8, std::string& bytes);

// Puts a character at the end of a UTF-8 text.
void AppendUtf8(std::string& out, char32_t ch);

// Decodes the UTF-8 sequence at text[i] and moves i past it; false for a
// malformed sequence.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& ch);
// A host name (UTF-8) in the code page, "?" for characters the page lacks.
std::string HostNameToCodePage(CodePage page, std::string_view utf8);

std::uint8_t OemToAnsiChar(std::uint8_t byte);
std::uint8_t AnsiToOemChar(std::uint8_t byte);
// In-place conversion of a byte string.
void OemToAnsi(std::string& text);
void AnsiToOem(std::string& text);
void OemToAnsi(char* text, std::size_t length);
void AnsiToOem(char* text, std::size_t length);

}  // namespace plat
