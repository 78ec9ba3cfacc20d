// The operations of the INI engine that only read.
#include <string>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/ini_file.h"
#include "common/ini_lines.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/text_file.h"

namespace {

// Opens a probed file; it can only fail when the file went away since.
void OpenForReading(plat::TextFile& file, const ShortString& path) {
  plat::CheckIo(file.Reset(path), "Reset(" + path.str() + ")");
}

// Section headers are counted with their blanks, only ASCII letters folded.
ShortString AsciiUpperCase(ShortString text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  return text;
}

}  // namespace

// Works on a local result and assigns value once, after the file is closed, so an I/O error raised
// while reading leaves the caller's value alone.
void ReadIniString(const ShortString& section, const ShortString& key, const ShortString& fileName,
                   ShortString& value) {
  const ShortString path = IniFileName(fileName);
  if (ProbeFile(path, true, false) != 0) return;
  const SectionHeader header(section);
  const ShortString canonicalKey = Normalized(key);
  plat::TextFile file(plat::Win32());
  OpenForReading(file, path);
  IniLines lines(file);
  ShortString found;
  bool inSection = false;
  while (lines.Next()) {
    // Tested on the raw line, so a "[" after a blank neither opens a named section nor ends one.
    const bool bracketed = lines.raw().starts_with('[');
    if (!inSection) {
      // The opening line is not itself searched for the key; with an empty section name, a key on
      // the file's first line is therefore not found.
      inSection = (bracketed || header.topOfFile()) && header.Opens(lines);
    } else if (bracketed) {
      // The search ends at the next header, so a later section of the same name is not reached.
      break;
    } else if (KeyOf(lines.canonical()) == canonicalKey) {
      found = ValueOf(lines.raw());
      break;
    }
  }
  file.Close();
  // Normalizing only decides whether anything but blanks is there; "K= a b" still gives " a b"
  // with its leading blank.
  value = Normalized(found).empty() ? ShortString() : found;
}

ShortString FindKeySection(const ShortString& key, const ShortString& fileName) {
  const ShortString path = IniFileName(fileName);
  if (ProbeFile(path, true, false) != 0) return ShortString();
  const ShortString canonicalKey = Normalized(key);
  plat::TextFile file(plat::Win32());
  OpenForReading(file, path);
  IniLines lines(file);
  ShortString section;
  ShortString result;
  while (lines.Next()) {
    // This refers to the reader's cached form, which changes with the next line; section is a copy
    // and stays valid.
    const ShortString& line = lines.canonical();
    if (IsSectionHeader(line)) {
      // For "[AB]" the bracket is found at 3, so two characters from position 1 give "AB".
      section = line.substr(1, line.find(']') - 1);
    } else if (line.starts_with(canonicalKey) && KeyOf(line.substr(0, line.find('{'))) == canonicalKey) {
      result = section;
      break;
    }
  }
  file.Close();
  return result;
}

int CountIniSections(const ShortString& section) {
  const ShortString path = DefaultIniFile();
  if (ProbeFile(path, true, false) != 0) return 0;
  const ShortString pattern = AsciiUpperCase("[" + section + "]");
  const std::size_t star = pattern.find('*');
  // For "Mail*" the pattern is "[MAIL*]" and the prefix "[MAIL", so the closing bracket plays no
  // part.
  const ShortString prefix = pattern.substr(0, star);
  plat::TextFile file(plat::Win32());
  OpenForReading(file, path);
  IniLines lines(file);
  int count = 0;
  while (lines.Next()) {
    if (!lines.raw().starts_with('[')) continue;
    // The whole line is compared, so without a star, text or blanks after "]" keep a header from
    // counting.
    const ShortString header = AsciiUpperCase(ShortString(lines.raw()));
    if (star == ShortString::npos ? header == pattern : header.starts_with(prefix)) ++count;
  }
  file.Close();
  return count;
}
