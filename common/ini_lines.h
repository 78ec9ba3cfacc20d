// What the INI engine's operations share: the lines of a file with their
// canonical forms, the section a call is about, and the parts of a key line.
// A line is kept raw, whatever its length; its canonical form is that of its
// first 255 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/short_string.h"
#include "platform/text_file.h"

// The file an operation works on: the name given, or the default INI file.
ShortString IniFileName(const ShortString& fileName);

// Reads the lines of an open INI file one after another.
class IniLines {
 public:
  explicit IniLines(plat::TextFile& file) : file_(&file) {}
  // Reads the next line; false at the end of the file.
  bool Next();
  const std::string& raw() const { return raw_; }
  const ShortString& canonical() const { return canonical_; }
  bool first() const { return number_ == 1; }

 private:
  plat::TextFile* file_;
  std::string raw_;
  ShortString canonical_;
  std::size_t number_ = 0;
};

// The section a call names: the line "[" + name + "]" in canonical form, or
// for an empty name the first line of the file.
class SectionHeader {
 public:
  explicit SectionHeader(const ShortString& section);
  bool Opens(const IniLines& line) const { return topOfFile_ ? line.first() : line.canonical() == header_; }
  bool topOfFile() const { return topOfFile_; }

 private:
  ShortString header_;
  bool topOfFile_;
};

inline bool IsSectionHeader(const ShortString& canonical) { return canonical.starts_with("["); }
// The key of a line: its canonical form before the first "=".
inline ShortString KeyOf(const ShortString& canonical) { return canonical.substr(0, canonical.find('=')); }
// The raw text after the first "=", cut at 255 characters; "" without "=".
ShortString ValueOf(std::string_view raw);
