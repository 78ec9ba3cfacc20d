/*
 * Finds out which kind of installation stands in InstallDir and builds the rows of modules to
 * offer. TakeStartupParameters must run first, since it sets InstallDir and IniName;
 * RecognizeInstallation then tests for INI files, may replace IniName and returns the families,
 * from which BuildModuleTable makes the rows. Rows made by LaunchKeyEntry take their program and
 * parameters from [Launch] before falling back on defaults. FullInstall and PopSender are global
 * and steer how the server and sender rows are made.
 */
#include "launcher/module_table.h"

#include <string>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/ini_file.h"
#include "common/ini_lines.h"
#include "common/path_helpers.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/text_file.h"

bool FullInstall = false;
bool PopSender = false;

namespace {

constexpr char kLaunch[] = "Launch";

// The connector INI files, in the order they are looked for.
struct ConnectorIni {
  const char* name;
  ModuleFamily family;
};
constexpr ConnectorIni kConnectorInis[] = {
    {"QELCC.INI", kFamilyCcMail},     {"QELMS.INI", kFamilyMsMail},    {"QELLN.INI", kFamilyNotes},
    {"QELUUCP.INI", kFamilyInternet}, {"QELSMTP.INI", kFamilyInternet}, {"QELMCI.INI", kFamilyMci},
    {"QELPAGE.INI", kFamilyPaging},
};

ShortString ReadSetting(const ShortString& section, const ShortString& key) {
  ShortString value;  // stays empty when the file cannot be read
  ReadIniString(section, key, ShortString(), value);
  return value;
}

// A file of the installation directory, such as \QEL32.EXE.
ShortString Installed(const char* name) { return InstallDir + "\\" + name; }
bool IsInstalled(const char* name) { return ProbeFile(Installed(name), false, true) == 0; }

// Parameters that name a path with blanks or long names arrive as one
// parameter only in quotes; ones that hold a quote are taken as written.
ShortString PostProcessed(ShortString parameters) {
  if (NeedsQuotes(parameters) && !parameters.contains('"')) parameters = "\"" + parameters + "\"";
  return parameters;
}

// The row of a module whose program and parameters are set in [Launch]
// under CommandLine and Parameters with a suffix: the program read there, or
// the default program when it is empty (useAppNameOfDefault then applies).
// Empty parameters become fallbackParameters; the result is post-processed.
ModuleEntry LaunchKeyEntry(const ShortString& caption, const ShortString& section, const ShortString& workDir,
                           const char* suffix, const ShortString& defaultProgram, bool useAppNameOfDefault = true,
                           const ShortString& fallbackParameters = ShortString()) {
  ModuleEntry entry;
  entry.Caption = caption;
  entry.Section = section;
  entry.WorkDir = workDir;
  entry.Parameters = ReadSetting(kLaunch, ShortString("Parameters") + suffix);
  // The fallback goes in before the post-processing, so a directory with blanks used as fallback
  // gets its quotes too.
  if (entry.Parameters.empty()) entry.Parameters = fallbackParameters;
  entry.Parameters = PostProcessed(entry.Parameters);
  entry.Program = ReadSetting(kLaunch, ShortString("CommandLine") + suffix);
  if (entry.Program.empty()) {
    entry.Program = defaultProgram;
    entry.UseAppName = useAppNameOfDefault;
  }
  return entry;
}

// QELMBRG.BAT hands the MS Mail bridge its first two parameters; false
// (with the box) when it cannot be written.
bool WriteMsMailBatchFile() {
  const ShortString path = Installed("QELMBRG.BAT");
  plat::TextFile file(plat::Win32());
  int code = file.Rewrite(path);
  if (code == 0) {
    // Rewrite reports failure as a code, while writing and closing raise an error; the catch turns
    // that into a code as well, so both share the box below.
    try {
      file.WriteLine("QELMBRG.EXE %1 %2");
      file.Close();
    } catch (const plat::RuntimeIoError& error) {
      code = error.code();  // a full disk: a batch file cut short must not be started
    }
  }
  if (code == 0) return true;
  plat::ShowMessageBox("Could not create QELMBRG.BAT", "Error " + std::to_string(code), plat::MB_ICONWARNING);
  return false;
}

// The UUCP row, when UUCP is active.
void AddUucpEntry(ModuleTable& table) {
  if (Normalized(ReadSetting("UUCP", "Active")) != "ON") return;
  // An IPPort chooses the UUCP/IP program, and QEL3UUIP.EXE is preferred to QELWUUIP.EXE when it
  // is installed. Both kinds of row share CommandLine1 and Parameters1.
  if (ReadSetting("UUCP", "IPPort").empty()) {
    table.push_back(LaunchKeyEntry("QEL UUCP", "UUCP", InstallDir, "1", Installed("QEL3UUCP.EXE")));
  } else {
    const char* program = IsInstalled("QEL3UUIP.EXE") ? "QEL3UUIP.EXE" : "QELWUUIP.EXE";
    table.push_back(LaunchKeyEntry("QEL UUCP/IP", "UUCP", InstallDir, "1", Installed(program)));
  }
}

// The POP3 sender and the SMTP server and sender.
void AddSmtpEntries(ModuleTable& table) {
  const ShortString smtpDir = ReadSetting("SMTP", "Dir");
  // The POP3 sender depends on READER.PWD in the SMTP directory alone, so its row appears even
  // when SMTP is not active.
  if (!smtpDir.empty() && ProbeFile(smtpDir + "\\READER.PWD", false, true) == 0) {
    table.push_back(LaunchKeyEntry("QEL POP3 & SMTP Sender", "SMTP", InstallDir, "4", Installed("QEL3POP.EXE")));
    PopSender = true;
  }
  if (Normalized(ReadSetting("SMTP", "Active")) != "ON") return;
  const ShortString display = ReadSetting("SMTP", "Display");
  table.push_back(LaunchKeyEntry(display.empty() ? ShortString("SMTP Server") : display + " (Server)", "SMTP",
                                 InstallDir, "2", Installed("QEL3SSRV.EXE")));
  if (!PopSender)
    table.push_back(LaunchKeyEntry(display.empty() ? ShortString("SMTP Sender") : display + " (Sender)", "SMTP",
                                   InstallDir, "3", Installed("QEL3SSND.EXE")));
}

// A server and a sender row for one directory of a network section.
void AddNetworkEntries(ModuleTable& table, const ShortString& name, const ShortString& dir) {
  // In a full installation the keys of [Launch] are not looked at: the directory is the working
  // directory and the parameters are empty. Otherwise the directory is the fallback parameter and
  // the working directory is empty.
  if (FullInstall) {
    table.push_back({name + " (Server)", "", Installed("QEL3SSRV.EXE"), dir, "", true});
    table.push_back({name + " (Sender)", "SMTP", Installed("QEL3SSND.EXE"), dir, "", true});
    return;
  }
  table.push_back(LaunchKeyEntry(name + " (Server)", "", "", "2", Installed("QEL3SSRV.EXE"), true, dir));
  table.push_back(LaunchKeyEntry(name + " (Sender)", "SMTP", "", "3", Installed("QEL3SSND.EXE"), true, dir));
}

// Every DIR= line of every [Network:...] section gives two rows.
void AddNetworkSections(ModuleTable& table) {
  if (CountIniSections("Network:*") < 1) return;
  plat::TextFile file(plat::Win32());
  plat::CheckIo(file.Reset(DefaultIniFile()), "Reset(" + DefaultIniFile().str() + ")");
  IniLines lines(file);
  bool inNetwork = false;
  ShortString name;
  while (lines.Next()) {
    const ShortString& line = lines.canonical();
    if (IsSectionHeader(line)) {
      inNetwork = line.starts_with("[NETWORK:");
      if (inNetwork) {
        // The name comes from the raw line to keep its letters as typed: in [Network:Sales] the
        // colon is at 8 of 15 characters, so 15 - 8 - 2 = 5 characters from 9 give Sales. A line
        // ending in the colon is caught by the test for less than 2, where the subtraction would
        // wrap around.
        const std::string& raw = lines.raw();
        const std::size_t colon = raw.find(':');
        name = colon == std::string::npos || raw.size() - colon < 2
                   ? ShortString()
                   : ShortString(std::string_view(raw).substr(colon + 1, raw.size() - colon - 2));
      }
    } else if (inNetwork && line.starts_with("DIR=")) {
      AddNetworkEntries(table, name, line.substr(4));
    }
  }
  file.Close();
}

}  // namespace

void TakeStartupParameters(const std::vector<ShortString>& parameters) {
  IniName = "QEL3.INI";
  plat::Win32().GetCurrentDirectory(0, InstallDir);
  ShortString tail;
  SplitPath(InstallDir, 0, tail);
  for (const ShortString& parameter : parameters) {
    const ShortString canonical = Normalized(parameter);
    // A drive colon with a backslash, or a double backslash, marks the installation directory. The
    // parameter itself is kept, not its canonical form, without quotes or a trailing backslash.
    // When several match, the last one wins.
    if (canonical.contains(":\\") || canonical.contains("\\\\")) {
      InstallDir = parameter;
      RemoveChar(InstallDir, '"');
      TrimTrailingChar(InstallDir, '\\');
    }
    // Takes up to 12 characters, the length of an 8.3 name: INI=QELMS.INI gives QELMS.INI.
    if (canonical.contains("INI=")) IniName = canonical.substr(canonical.find('=') + 1, 12);
  }
}

ModuleFamilies RecognizeInstallation() {
  // Tests the file named by IniName, so a name given as INI= counts as a full installation when
  // that file exists.
  FullInstall = ProbeFile(DefaultIniFile(), false, true) == 0;
  if (FullInstall) return kAllFamilies;
  for (const ConnectorIni& connector : kConnectorInis) {
    if (IsInstalled(connector.name)) {
      IniName = connector.name;
      return connector.family;
    }
  }
  return 0;
}

ModuleTable BuildModuleTable(ModuleFamilies families) {
  ModuleTable table;
  // Cleared because AddSmtpEntries only sets it, so a second build does not inherit the first
  // one's answer.
  PopSender = false;
  if (IsInstalled("QEL32.EXE")) table.push_back({"QEL Engine", "", Installed("QEL32.EXE"), InstallDir, "", true});
  if ((families & kFamilyCcMail) != 0 || IniName == "QELCC.INI") {
    const bool console = IsInstalled("QEL3CVIM.EXE");
    table.push_back(LaunchKeyEntry("QEL cc:Mail VIM", "ccMail", ReadSetting("ccMail", "Prg"), "",
                                   Installed(console ? "QEL3CVIM.EXE" : "QELWCVIM.EXE"), console, InstallDir));
  }
  if ((families & kFamilyNotes) != 0 || IniName == "QELLN.INI") {
    const bool windowsVim = FindKeySection("MailBox", ShortString()) == "NOTES";
    table.push_back(LaunchKeyEntry("QEL Lotus Notes", "Notes", ReadSetting("Notes", "Prg"), "",
                                   Installed(windowsVim ? "QELWLVIM.EXE" : "QEL3LNV.EXE"), !windowsVim, InstallDir));
  }
  // The write is tested last, so the batch file is made only when the bridge is wanted, and a
  // failed write leaves the row out.
  if (((families & kFamilyMsMail) != 0 || IniName == "QELMS.INI") && WriteMsMailBatchFile()) {
    table.push_back(LaunchKeyEntry("QEL MS API", "MSMail", InstallDir, "", Installed("QELMBRG.BAT")));
    table.back().UseAppName = false;  // a batch file is found from the command line
  }
  if ((families & kFamilyPaging) != 0 || IniName == "QELPAGE.INI")
    table.push_back(LaunchKeyEntry("QEL Paging", "Paging", InstallDir, "", Installed("QEL3PAGE.EXE")));
  if ((families & kFamilyMci) != 0 || IniName == "QELMCI.INI")
    table.push_back(LaunchKeyEntry("QEL MCI Mail", "MCIMail", InstallDir, "", Installed("QEL3MCI.EXE")));
  if ((families & kFamilyInternet) != 0) {
    // A full installation has all families set, so IniName narrows the choice: with
    // INI=QELSMTP.INI the UUCP row is left out, while the SMTP and network rows are considered.
    if (IniName == "QELUUCP.INI" || IniName == "QEL3.INI") AddUucpEntry(table);
    if (IniName == "QELSMTP.INI" || IniName == "QEL3.INI") {
      AddSmtpEntries(table);
      AddNetworkSections(table);
    }
  }
  if ((families & kFamilyTranslator) != 0 && IsInstalled("QEL3TRAN.EXE"))
    table.push_back(LaunchKeyEntry("QEL Translator", "Translator", InstallDir, "", Installed("QEL3TRAN.EXE")));
  if ((families & kFamilyNetPorter) != 0 && IsInstalled("QEL3NETP.EXE"))
    table.push_back(LaunchKeyEntry("QEL NetPorter", "API:NetPorter", InstallDir, "", Installed("QEL3NETP.EXE")));
  return table;
}

// Returns the section, in canonical form, of the first line equal to the wanted one; later matches
// are not looked at. An empty result stands for a missing file, no match, or a match before the
// first header.
ShortString FindLineSection(const ShortString& line, const ShortString& fileName, bool canonical) {
  const ShortString path = IniFileName(fileName);
  if (ProbeFile(path, true, false) != 0) return ShortString();
  const ShortString wanted = canonical ? Normalized(line) : line;
  plat::TextFile file(plat::Win32());
  plat::CheckIo(file.Reset(path), "Reset(" + path.str() + ")");
  IniLines lines(file);
  ShortString section;
  ShortString result;
  while (lines.Next()) {
    const ShortString current = canonical ? lines.canonical() : ShortString(lines.raw());
    // For [LAUNCH] the closing bracket is at 7, so the 6 characters from 1 give LAUNCH.
    if (current.starts_with("[")) section = lines.canonical().substr(1, lines.canonical().find(']') - 1);
    if (current == wanted) {
      result = section;
      break;
    }
  }
  file.Close();
  return result;
}

// With NotChecked=QEL Engine under [Launch] the search gives LAUNCH and that row starts unchecked;
// without such a line, or without the file, the result is empty and the row starts checked.
bool StartsChecked(const ModuleEntry& entry) {
  return FindLineSection("NOTCHECKED=" + entry.Caption, ShortString(), true) != "LAUNCH";
}
