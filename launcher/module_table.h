// The module table of the launcher: which gateway modules an installation
// holds, and the program, working directory and parameters each one is
// started with. It is worked out once, when the main window is made, from
// the launcher's parameters, the INI files in the installation directory
// and the programs there; a changed installation is seen at the next start.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/short_string.h"

struct ModuleEntry {
  ShortString Caption;     // the row's text; also the value of its NotChecked line
  ShortString Section;     // the module's INI section, where a changed working directory goes; may be empty
  ShortString Program;     // the program's full DOS path ("Command Line:")
  ShortString WorkDir;     // the started program's working directory; empty: the launcher's
  ShortString Parameters;  // appended to the program after one blank
  // True: the program is given apart as the application name; false: only
  // the command line is given and the program is found from it (a batch file).
  bool UseAppName = true;
};

// The rows in list order. Every module the installation holds is listed: the
// table has no fixed size.
using ModuleTable = std::vector<ModuleEntry>;

// The module families an installation may hold.
enum ModuleFamily : std::uint8_t {
  kFamilyInternet = 1 << 0,  // UUCP, POP3, SMTP and the network servers
  kFamilyCcMail = 1 << 1,
  kFamilyMsMail = 1 << 2,
  kFamilyNotes = 1 << 3,
  kFamilyPaging = 1 << 4,
  kFamilyMci = 1 << 5,
  kFamilyTranslator = 1 << 6,
  kFamilyNetPorter = 1 << 7,
};
using ModuleFamilies = std::uint8_t;
constexpr ModuleFamilies kAllFamilies = 0xFF;

// True when the installation directory holds the default INI file: every
// family is considered and the rows cannot be edited. False for a connector
// installation, whose connector INI file is the default INI file.
extern bool FullInstall;
// True when the table holds the POP3 and SMTP sender, which then also sends
// for the SMTP server.
extern bool PopSender;

// The launcher's parameters, each compared in canonical form: one holding
// ":\" or "\\" names the installation directory (quotes and trailing
// backslashes are dropped), one holding "INI=" the default INI file's name.
// The current directory is the installation directory without them; a later
// parameter overrides an earlier one. Sets InstallDir and IniName.
void TakeStartupParameters(const std::vector<ShortString>& parameters);

// Recognises the installation in InstallDir: a full one, or the first
// connector INI file found, which becomes IniName. Sets FullInstall; the
// result is the families that are on (none when no INI file is there).
ModuleFamilies RecognizeInstallation();

// The rows of the installation. Values come from the default INI file; the
// MS Mail row's batch file QELMBRG.BAT is written anew into InstallDir.
ModuleTable BuildModuleTable(ModuleFamilies families);

// The canonical name of the section that holds the first line equal to line
// (both in canonical form when asked), in the file (empty: the default INI
// file); "" when no line is equal or the file cannot be opened.
ShortString FindLineSection(const ShortString& line, const ShortString& fileName, bool canonical);

// A row starts unchecked when [Launch] holds a NotChecked line with its caption.
bool StartsChecked(const ModuleEntry& entry);
