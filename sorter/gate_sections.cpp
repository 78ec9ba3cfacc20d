#include "sorter/gate_sections.h"

#include "common/canonical.h"
#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "sorter/address.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// The canonical form of the next line of QEL3.INI as the run time reads a
// line: of its first 255 characters, which is what a ShortString holds.
ShortString NextCanonicalLine(plat::TextFile& ini) { return Normalized(ini.ReadLineView()); }

// The first character of a line's canonical form (0 for an empty one): a
// gate's lookup makes the whole canonical form only of the lines that it
// starts as a DIR= or a GATENAME= line does, and knows a section's head by
// it alone.
char FirstCanonicalChar(std::string_view line) {
  for (const char c : line.substr(0, ShortString::kMaxLength))
    if (const char k = CanonicalChar(c)) return k;
  return '\0';
}

// A value of QEL3.INI, which is ANSI, as the DOS name it stands for.
DosName AnsiDirectory(const ShortString& value) {
  ShortString oem = value;
  plat::AnsiToOem(&oem[0], oem.size());
  return {oem};
}

ShortString GateNameOf(const ShortString& line) {
  ShortString name = line.substr(9);
  if (const std::size_t brace = name.find('{'); brace != ShortString::npos) name.truncate(brace);
  if (name.empty()) name = "NONE";
  CutAtBrace(name);
  return name;
}

}  // namespace

void LoadGateDirTable(SorterState& state) {
  state.gateDirTable.clear();
  if (state.config.iniPath.empty()) return;
  plat::TextFile ini(plat::Dos());
  CheckFileOperation(ResetIniFile(ini, state.config.iniPath), "Reset", state.config.iniPath);
  // Every DIR= line counts, however many the file has: a gate left out here
  // would let its messages be distributed twice.
  while (!ini.Eof()) {
    const ShortString line = NextCanonicalLine(ini);
    if (!line.starts_with("DIR=")) continue;
    const ShortString value = line.substr(4);
    state.gateDirTable.push_back(AnsiDirectory(value));
    if (DosName{value} != state.gateDirTable.back()) state.gateDirTable.push_back({value});
  }
  ini.Close();
}

DosName GateDirectory(const ShortString& value) {
  const DosName current = AnsiDirectory(value);
  const DosName legacy{value};
  if (legacy == current || FileExists(current) || !FileExists(legacy)) return current;
  return legacy;
}

void CheckIniFile(const SorterConfig& config) {
  if (config.iniPath.empty()) plat::ThrowIoError(plat::kFileNotFound, "Reset(QEL3.INI)");
}

ShortString FindGateDirectory(const SorterConfig& config, const ShortString& key) {
  CheckIniFile(config);
  plat::TextFile ini(plat::Dos());
  CheckFileOperation(ResetIniFile(ini, config.iniPath), "Reset", config.iniPath);
  ShortString dir, current;
  while (!ini.Eof() && current != key) {
    const std::string_view raw = ini.ReadLineView();
    const char first = FirstCanonicalChar(raw);
    current.clear();
    if (first == '[') dir.clear();
    if (first != 'D' && first != 'G') continue;
    const ShortString line = Normalized(raw);
    if (line.starts_with("DIR=")) dir = line.substr(4);
    current = line.starts_with("GATENAME=") ? GateNameOf(line) : ShortString();
  }
  if (current != key) {
    dir.clear();
  } else if (dir.empty()) {
    // The section names its directory after GATENAME=.
    while (!ini.Eof()) {
      const ShortString line = NextCanonicalLine(ini);
      if (line.empty()) break;
      if (line.starts_with("DIR=")) {
        dir = line.substr(4);
        break;
      }
    }
  }
  ini.Close();
  return dir;
}

}  // namespace sorter
