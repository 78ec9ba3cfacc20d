#include "sorter/sorter_config.h"

#include "common/canonical.h"
#include "platform/dos_error.h"
#include "sorter/build.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// The first 256 bytes of the file; fewer is the run time's read fault.
void LoadCharTable(const ShortString& name, CharTable& table) {
  // One record is the whole table, so a single Read fills it.
  plat::RecordFile file(plat::Dos(), table.size());
  CheckFileOperation(ResetRecords(file, name, kReadShared), "Reset", name);
  file.Read(table.data());
  file.Close();
}

void ReadConfigKeys(plat::TextFile& ini, SorterConfig& config) {
  while (!ini.Eof()) {
    const ShortString raw = ini.ReadLine();
    const ShortString canonical = Normalized(raw);
    // Both keys are nine characters long with their equals sign, so "QELADMIN=Bob" gives "Bob".
    if (canonical.starts_with("QELADMIN=")) config.qelAdmin = raw.substr(9);
    if (canonical.starts_with("VIRUSCMD=")) config.virusCmd = raw.substr(9);
  }
}

}  // namespace

void InitRootDir(SorterConfig& config) {
  CheckFileOperation(CurrentDirectory(config.rootDir), "GetDir", "");
  config.commandShell = FindCommandShell();
}

void LoadSorterConfig(SorterConfig& config) {
  LoadCharTable(config.rootDir + "\\UNIX.ICV", config.inputTable);
  LoadCharTable(config.rootDir + "\\UNIX.OCV", config.outputTable);
  config.qelAdmin.clear();
  config.virusCmd.clear();
  config.iniPath.clear();
  plat::TextFile ini(plat::Dos());
  for (const char* name : {"\\QEL3.INI", "\\QEL.INI"}) {
    // Only a file that is not there lets the next one count: one that cannot
    // be read now (held by another program past the wait) ends the run, as
    // the run could neither route nor tell what was distributed without it.
    const ShortString path = config.rootDir + name;
    const int e = ResetIniFile(ini, path);
    if (e == plat::kFileNotFound) continue;
    CheckFileOperation(e, "Reset", path);
    config.iniPath = path;
    break;
  }
  if (config.iniPath.empty()) return;
  ReadConfigKeys(ini, config);
  ini.Close();
}

ShortString ApplyOutputTable(const SorterConfig& config, const ShortString& text) {
  ShortString converted = text;
  // Each position is converted once, so the length stays the same.
  for (std::size_t i = 0; i < converted.size(); ++i)
    converted[i] = static_cast<char>(config.outputTable[converted.code(i)]);
  return converted;
}

}  // namespace sorter
