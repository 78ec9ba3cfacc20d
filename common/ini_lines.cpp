#include "common/ini_lines.h"

#include "common/canonical.h"
#include "common/gemevar.h"

ShortString IniFileName(const ShortString& fileName) { return fileName.empty() ? DefaultIniFile() : fileName; }

bool IniLines::Next() {
  if (file_->Eof()) return false;
  file_->ReadLine(raw_);
  canonical_ = ShortString(raw_);
  NormalizeKey(canonical_);
  ++number_;
  return true;
}

SectionHeader::SectionHeader(const ShortString& section)
    : header_(Normalized("[" + section + "]")), topOfFile_(section.empty()) {}

ShortString ValueOf(std::string_view raw) {
  const std::size_t equals = raw.find('=');
  return equals == std::string_view::npos ? ShortString() : ShortString(raw.substr(equals + 1));
}
