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

// Canonical upper-casing of the code page: ASCII letters, and every accented
// small letter that has a capital partner in that page.
std::uint8_t UpperCase(CodePage page, std::uint8_t byte);

// Byte string of the code page to UTF-8 (always possible).
std::string ToUtf8(CodePage page, std::string_view bytes);
// UTF-8 to the code page; false when the text is not valid UTF-8 or holds a
// character the page cannot represent (such a host name is invisible).
bool FromUtf8(CodePage page, std::string_view utf8, std::string& bytes);

// Decodes the UTF-8 sequence at text[i] and moves i past it; false for a
// malformed sequence.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& ch);

std::uint8_t OemToAnsiChar(std::uint8_t byte);
std::uint8_t AnsiToOemChar(std::uint8_t byte);
// In-place conversion of a byte string.
void OemToAnsi(std::string& text);
void AnsiToOem(std::string& text);
void OemToAnsi(char* text, std::size_t length);
void AnsiToOem(char* text, std::size_t length);

}  // namespace plat
