// What the INI engine's operations share: the lines of a file with their
// canonical forms, the section a call is about, and the parts of a key line.
// A line is kept raw, whatever its length; its canonical form is that of its
// first 255 characters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/canonical.h"
#include "platform/short_string.h"
#include "platform/text_file.h"

// The file an operation works on: the name given, or the default INI file.
ShortString IniFileName(const ShortString& fileName);

// Reads the lines of an open INI file one after another. A line is looked at
// where it lies in the file's read buffer; its canonical form is made only
// for a caller that asks for it, and the questions a rewrite asks of every
// line (is it empty, a header, equal to another) are answered on the raw
// text with the canonical rules, so that copying a large file costs little
// more than reading and writing it.
class IniLines {
 public:
  explicit IniLines(plat::TextFile& file);
  ~IniLines();
  IniLines(const IniLines&) = delete;
  IniLines& operator=(const IniLines&) = delete;
  // Reads the next line; false at the end of the file.
  bool Next() {
    // The text file's own copy of a line that its read-ahead did not hold
    // is gone with the next read; the line before is then kept here.
    if (!inReadAhead_) KeepPrevious(lines_[current_], kept_[current_]);
    current_ ^= 1;
    if (file_->Eof()) return false;
    Line& line = lines_[current_];
    line.view = file_->ReadLineView();
    line.first = FirstKeptOf(Significant(line.view));
    inReadAhead_ = file_->LastLineInPlace();
    rawMade_ = canonicalMade_ = false;
    ++number_;
    return true;
  }
  // The line as it stands in the file, valid until the next line is read.
  std::string_view rawView() const { return lines_[current_].view; }
  const std::string& raw() const;
  const ShortString& canonical() const;
  bool first() const { return number_ == 1; }
  // The line just read lies in the file's read-ahead with its CR LF after it.
  bool InPlaceWithCrLf() const { return file_->LastLineInPlaceWithCrLf(); }
  // Called before the file's read-ahead is filled again, while the lines
  // read are still there (a copy that takes lines straight from its bytes).
  void SetBeforeRefill(std::function<void()> hook) { beforeRefill_ = std::move(hook); }

  // The canonical form is empty: the line holds nothing but blanks and
  // control characters within its first 255.
  bool IsEmpty() const { return firstKept().canonical == '\0'; }
  // The canonical form starts with "[".
  bool IsHeader() const { return firstKept().canonical == '['; }
  // The canonical form equals canonicalText.
  bool CanonicalIs(const ShortString& canonicalText) const {
    return (canonicalText.empty() || canonicalText[0] == firstKept().canonical) &&
           CompareCanonical(canonicalText, false);
  }
  // The canonical form before its first "=" (all of it without one) equals canonicalKey.
  bool KeyIs(const ShortString& canonicalKey) const { return CompareCanonical(canonicalKey, true); }
  // The canonical form equals that of the line before (an empty one before the first).
  bool SameCanonicalAsPrevious() const {
    const char c = firstKept().canonical;
    return c == lines_[current_ ^ 1].first.canonical && (c == '\0' || SameRestAsPrevious());
  }

 private:
  // The first character that the canonical form keeps, and where it lies.
  struct FirstKept {
    char canonical = '\0';  // 0: none, the canonical form is empty
    std::size_t at = 0;
  };
  // Inline for a line that starts with the character kept, as most do.
  static FirstKept FirstKeptOf(std::string_view significant) {
    if (!significant.empty())
      if (const char c = CanonicalChar(significant[0])) return FirstKept{c, 0};
    return FirstKeptAfterBlanks(significant);
  }
  static FirstKept FirstKeptAfterBlanks(std::string_view significant);
  // The canonical forms of this line and the line before are equal after
  // their first characters, which are equal and kept.
  bool SameRestAsPrevious() const;
  bool CompareCanonical(const ShortString& canonicalText, bool keyOnly) const;

  // A line read: where it lies, and the first character its canonical form keeps.
  struct Line {
    std::string_view view;
    FirstKept first;
  };
  // The part of a line its canonical form is made of: its first 255 characters.
  static std::string_view Significant(std::string_view line) { return line.substr(0, ShortString::kMaxLength); }
  const FirstKept& firstKept() const { return lines_[current_].first; }
  // Keeps the significant part of the line before in copy, once the bytes
  // that hold it are about to change.
  static void KeepPrevious(Line& line, std::string& copy);

  plat::TextFile* file_;
  // The line just read and the one before, in turns: reading a line does
  // not copy the one before it (an empty one before the first line).
  Line lines_[2];
  std::string kept_[2];  // the significant part of each, once kept
  unsigned current_ = 0;
  bool inReadAhead_ = true;  // the line just read lies in the text file's read-ahead
  std::function<void()> beforeRefill_;
  std::size_t number_ = 0;
  mutable std::string raw_;           // raw() of this line, once asked for
  mutable bool rawMade_ = false;
  mutable ShortString canonical_;     // canonical() of this line, once asked for
  mutable bool canonicalMade_ = false;
};

// The section a call names: the line "[" + name + "]" in canonical form, or
// for an empty name the first line of the file.
class SectionHeader {
 public:
  explicit SectionHeader(const ShortString& section);
  bool Opens(const IniLines& line) const { return topOfFile_ ? line.first() : line.CanonicalIs(header_); }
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
