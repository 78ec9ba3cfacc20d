/*
 * Walks an INI file line by line and compares lines in canonical form, building that form as a
 * string only on request. Two slots take turns holding the current line and the one before, as
 * views into the text file's buffer. Before those bytes change, the earlier line's significant
 * part is copied, so neighbours can still be compared.
 */
#include "common/ini_lines.h"

#include "common/canonical.h"
#include "common/gemevar.h"

ShortString IniFileName(const ShortString& fileName) { return fileName.empty() ? DefaultIniFile() : fileName; }

namespace {

// The canonical characters of a raw text one after another; 0 at its end.
class CanonicalChars {
 public:
  explicit CanonicalChars(std::string_view text) : text_(text) {}
  char Next() {
    while (at_ < text_.size())
      if (const char c = CanonicalChar(text_[at_++])) return c;
    return '\0';
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

IniLines::IniLines(plat::TextFile& file) : file_(&file) {
  // Next flips current_ before it touches the file, so during a refill current_ ^ 1 is the line
  // read last.
  file_->SetBeforeRefill([this] {
    KeepPrevious(lines_[current_ ^ 1], kept_[current_ ^ 1]);
    if (beforeRefill_) beforeRefill_();
  });
}

void IniLines::KeepPrevious(Line& line, std::string& copy) {
  if (line.view.data() == copy.data()) return;  // kept already
  copy.assign(Significant(line.view));
  line.view = copy;
}

// The hook captures this object, and the file may outlive it.
IniLines::~IniLines() { file_->SetBeforeRefill({}); }

const std::string& IniLines::raw() const {
  if (!rawMade_) raw_.assign(rawView());
  rawMade_ = true;
  return raw_;
}

const ShortString& IniLines::canonical() const {
  if (!canonicalMade_) {
    canonical_ = ShortString(rawView());
    NormalizeKey(canonical_);
  }
  canonicalMade_ = true;
  return canonical_;
}

IniLines::FirstKept IniLines::FirstKeptAfterBlanks(std::string_view significant) {
  // Starts at 1 because FirstKeptOf has already tested the character at 0.
  for (std::size_t i = 1; i < significant.size(); ++i)
    if (const char c = CanonicalChar(significant[i])) return FirstKept{c, i};
  return FirstKept{};
}

// Compares character by character and stops at the first difference. For the key "12", the line "1
// 2=x" yields 1, 2 and then "=", which ends a key; with keyOnly false that "=" makes them differ.
bool IniLines::CompareCanonical(const ShortString& canonicalText, bool keyOnly) const {
  const FirstKept& first = firstKept();
  if (keyOnly && canonicalText.find('=') != ShortString::npos) return false;  // a key ends before any "="
  if (canonicalText.empty()) return first.canonical == '\0' || (keyOnly && first.canonical == '=');
  if (canonicalText[0] != first.canonical) return false;
  CanonicalChars line(Significant(rawView()).substr(first.at + 1));
  for (const char expected : canonicalText.view().substr(1))
    if (line.Next() != expected) return false;
  const char after = line.Next();
  return after == '\0' || (keyOnly && after == '=');
}

bool IniLines::SameRestAsPrevious() const {
  const Line &now = lines_[current_], &before = lines_[current_ ^ 1];
  CanonicalChars line(Significant(now.view).substr(now.first.at + 1)),
      that(Significant(before.view).substr(before.first.at + 1));
  // Equal characters are checked before the end mark, so true needs both lines to run out
  // together.
  for (;;) {
    const char c = line.Next();
    if (c != that.Next()) return false;
    if (c == '\0') return true;
  }
}

SectionHeader::SectionHeader(const ShortString& section)
    : header_(Normalized("[" + section + "]")), topOfFile_(section.empty()) {}

// Only the first "=" separates: "A=B=C" gives "B=C".
ShortString ValueOf(std::string_view raw) {
  const std::size_t equals = raw.find('=');
  return equals == std::string_view::npos ? ShortString() : ShortString(raw.substr(equals + 1));
}
