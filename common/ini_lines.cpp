#include "common/ini_lines.h"

#include "common/canonical.h"
#include "common/gemevar.h"
#include "platform/codepage.h"

ShortString IniFileName(const ShortString& fileName) { return fileName.empty() ? DefaultIniFile() : fileName; }

namespace {

// The canonical character of a raw one; 0 for one the canonical form drops.
char CanonicalChar(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return code <= 32 ? '\0' : static_cast<char>(plat::UpperCase(plat::CodePage::kOem850, code));
}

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
  file_->SetBeforeRefill([this] {
    previousCopy_.assign(previous_);
    previous_ = previousCopy_;
    if (beforeRefill_) beforeRefill_();
  });
}

IniLines::~IniLines() { file_->SetBeforeRefill({}); }

bool IniLines::Next() {
  previous_ = significant_;
  previousFirst_ = first_;
  if (file_->Eof()) return false;
  view_ = file_->ReadLineView();
  significant_ = view_.substr(0, ShortString::kMaxLength);
  first_ = FirstKeptOf(significant_);
  rawMade_ = canonicalMade_ = false;
  ++number_;
  return true;
}

const std::string& IniLines::raw() const {
  if (!rawMade_) raw_.assign(view_);
  rawMade_ = true;
  return raw_;
}

const ShortString& IniLines::canonical() const {
  if (!canonicalMade_) {
    canonical_ = ShortString(view_);
    NormalizeKey(canonical_);
  }
  canonicalMade_ = true;
  return canonical_;
}

IniLines::FirstKept IniLines::FirstKeptOf(std::string_view significant) {
  for (std::size_t i = 0; i < significant.size(); ++i)
    if (const char c = CanonicalChar(significant[i])) return FirstKept{c, i};
  return FirstKept{};
}

bool IniLines::CompareCanonical(const ShortString& canonicalText, bool keyOnly) const {
  if (keyOnly && canonicalText.find('=') != ShortString::npos) return false;  // a key ends before any "="
  if (canonicalText.empty()) return first_.canonical == '\0' || (keyOnly && first_.canonical == '=');
  if (canonicalText[0] != first_.canonical) return false;
  CanonicalChars line(significant_.substr(first_.at + 1));
  for (const char expected : canonicalText.view().substr(1))
    if (line.Next() != expected) return false;
  const char after = line.Next();
  return after == '\0' || (keyOnly && after == '=');
}

bool IniLines::SameCanonicalAsPrevious() const {
  if (first_.canonical != previousFirst_.canonical) return false;
  if (first_.canonical == '\0') return true;
  CanonicalChars line(significant_.substr(first_.at + 1)),
      that(previous_.substr(previousFirst_.at + 1));
  for (;;) {
    const char c = line.Next();
    if (c != that.Next()) return false;
    if (c == '\0') return true;
  }
}

SectionHeader::SectionHeader(const ShortString& section)
    : header_(Normalized("[" + section + "]")), topOfFile_(section.empty()) {}

ShortString ValueOf(std::string_view raw) {
  const std::size_t equals = raw.find('=');
  return equals == std::string_view::npos ? ShortString() : ShortString(raw.substr(equals + 1));
}
