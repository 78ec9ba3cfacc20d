#include "sorter/gate_sections.h"

#include "common/canonical.h"
#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "sorter/address.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// The canonical form of a line of QEL3.INI as the run time reads a line: of
// its first 255 characters.
ShortString CanonicalLine(std::string_view line) {
  ShortString canonical(line);
  NormalizeKey(canonical);
  return canonical;
}

ShortString NextCanonicalLine(plat::TextFile& ini) { return CanonicalLine(ini.ReadLineView()); }

// Whether a line can be a section's head, a DIR= line or a GATENAME= line:
// only when its canonical form starts as one of them does. A gate's lookup
// passes over every other line without making its canonical form.
bool MayNameAGate(std::string_view line) {
  for (const char c : line.substr(0, ShortString::kMaxLength))
    if (const char k = CanonicalChar(c)) return k == '[' || k == 'D' || k == 'G';
  return false;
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
  plat::TextFile ini(plat::Dos());
  if (state.config.iniPath.empty() || ResetText(ini, state.config.iniPath) != 0) return;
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

ShortString FindGateDirectory(const SorterConfig& config, const ShortString& key) {
  if (config.iniPath.empty()) plat::ThrowIoError(plat::kFileNotFound, "Reset(QEL3.INI)");
  plat::TextFile ini(plat::Dos());
  CheckFileOperation(ResetText(ini, config.iniPath), "Reset", config.iniPath);
  ShortString dir, current;
  while (!ini.Eof() && current != key) {
    const std::string_view raw = ini.ReadLineView();
    if (!MayNameAGate(raw)) {
      current.clear();
      continue;
    }
    const ShortString line = CanonicalLine(raw);
    if (line.starts_with("[")) dir.clear();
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
