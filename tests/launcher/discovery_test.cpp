// What the launcher finds in an installation: the parameters, the kind of
// installation, the rows of the module table and their check marks, each
// case a small tree of its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/gemevar.h"
#include "common/file_utilities.h"
#include "launcher/launch_settings.h"
#include "launcher/module_start.h"
#include "launcher/module_table.h"
#include "launcher/prop1.h"
#include "platform/file_services.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::ScriptedMessageBoxes;

namespace {

// Each line gets its CR LF, the last one included. An empty list gives an empty text.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A row as one line: caption|section|program|working directory|parameters|
// how it starts ("app": the program as application name, "cmd": found from
// the command line), and "unchecked" when it starts so.
std::string Describe(const ModuleEntry& e) {
  // Empty fields stay as neighbouring bars, so a row without section and parameters reads "QEL
  // Engine||C:\QEL3\QEL32.EXE|C:\QEL3||app". StartsChecked reads the INI file and can bring up a
  // message box when the file is missing. The scripted boxes must therefore be in place when this
  // runs.
  return e.Caption.str() + "|" + e.Section.str() + "|" + e.Program.str() + "|" + e.WorkDir.str() + "|" +
         e.Parameters.str() + "|" + (e.UseAppName ? "app" : "cmd") + (StartsChecked(e) ? "" : "|unchecked");
}

// The rows are in the order of the table and the boxes in the order they came up, so comparing the
// vectors checks the order too.
struct Discovered {
  std::vector<std::string> rows;
  std::vector<std::string> boxes;  // caption: text
};

// The discovery as the main window runs it, in the host directory dir of the tree.
Discovered Discover(const DosTree& tree, const std::string& dir, const std::vector<ShortString>& parameters) {
  // Catches the message boxes for as long as this function runs.
  ScriptedMessageBoxes boxes;
  ShortString current;
  // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
  EXPECT_TRUE(plat::Win32().DosPathOfHost(tree.Host(dir), current));
  // Without a directory among the parameters, the current directory becomes InstallDir, so it has
  // to be set before the parameters are taken.
  EXPECT_EQ(plat::Win32().ChangeDirectory(current), 0);
  // The order of these steps matters, because they hand their results on in globals: the
  // parameters set InstallDir and IniName, and the recognition looks for INI files there and
  // settles IniName and FullInstall before the table is built.
  TakeStartupParameters(parameters);
  ChangeDir(InstallDir);
  const ModuleTable table = BuildModuleTable(RecognizeInstallation());
  Discovered found;
  for (const ModuleEntry& entry : table) found.rows.push_back(Describe(entry));
  // Collected after the rows, because describing a row can itself bring up a box.
  for (const auto& box : boxes.boxes) found.boxes.push_back(box.caption + ": " + box.text);
  return found;
}

}  // namespace

// A directory loses its quotes and its trailing backslash but keeps its case. An INI name loses
// its blanks, is made upper case and is cut to 12 characters, the length of an 8.3 name:
// averylongname.ini becomes AVERYLONGNAM. Where a kind of parameter is repeated the last one
// counts, and /x is passed over.
TEST(Discovery, TheParametersNameTheDirectoryAndTheIniFile) {
  DosTree tree;
  tree.MakeDir("QEL3/SUB");
  struct Case {
    std::vector<ShortString> parameters;
    const char* installDir;
    const char* iniName;
  } cases[] = {
      {{}, "C:\\QEL3\\SUB", "QEL3.INI"},
      {{"C:\\QEL3\\"}, "C:\\QEL3", "QEL3.INI"},
      {{"\"C:\\QEL3\\\""}, "C:\\QEL3", "QEL3.INI"},
      {{"\"C:\\Program Files\\QEL\""}, "C:\\Program Files\\QEL", "QEL3.INI"},
      {{"\\\\SERVER\\QEL"}, "\\\\SERVER\\QEL", "QEL3.INI"},
      {{"INI=qelcc.ini"}, "C:\\QEL3\\SUB", "QELCC.INI"},
      {{"ini = qel cc.ini"}, "C:\\QEL3\\SUB", "QELCC.INI"},
      {{"INI=averylongname.ini"}, "C:\\QEL3\\SUB", "AVERYLONGNAM"},
      {{"c:\\one", "/x", "c:\\two", "INI=A.INI", "INI=B.INI"}, "c:\\two", "B.INI"},
  };
  for (const Case& c : cases) {
    // Set again for each case, as it is the expected InstallDir wherever no directory is given.
    // The INI= cases follow one that named \\SERVER\QEL, so they also show that an earlier
    // InstallDir does not linger.
    ASSERT_EQ(plat::Win32().ChangeDirectory("C:\\QEL3\\SUB"), 0);
    TakeStartupParameters(c.parameters);
    EXPECT_EQ(InstallDir, c.installDir) << c.installDir;
    EXPECT_EQ(IniName, c.iniName) << c.iniName;
  }
}

// Each case gives the files of an installation and the complete table expected from them, so a row
// too many fails as well as one missing. The engine is listed when QEL32.EXE is there. The
// families of a full installation are listed in any case, and a connector installation lists only
// the family its INI file stands for.
TEST(Discovery, TheRowsOfAnInstallationAreAsItsFilesSay) {
  // For cc:Mail the program depends on the files: QEL3CVIM.EXE is taken when it exists and started
  // by application name, otherwise QELWCVIM.EXE by command line. The number at the end of a
  // [Launch] key picks the row: 1 for UUCP, 2 for the SMTP server, 3 for the sender. Directories
  // of network sections lose their blanks and become upper case, so "d:\x y" turns into D:\XY. As
  // parameters they are quoted when a name is long, as in "C:\SALESDEPARTMENT".
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // below C:\QEL3 unless absolute
    std::vector<ShortString> parameters;
    bool fullInstall;
    // The name after recognition. No case passes INI=, so a name such as QELCC.INI comes from the
    // file that was found.
    const char* iniName;
    std::vector<std::string> rows;
  } cases[] = {
      {"a full installation lists the families whether or not their programs are there",
       {{"QEL3.INI", CrLf({"[Launch]", "WaitInt=5"})}, {"QEL32.EXE", ""}},
       {},
       true,
       "QEL3.INI",
       {"QEL Engine||C:\\QEL3\\QEL32.EXE|C:\\QEL3||app", "QEL cc:Mail VIM|ccMail|C:\\QEL3\\QELWCVIM.EXE||C:\\QEL3|cmd",
        "QEL Lotus Notes|Notes|C:\\QEL3\\QEL3LNV.EXE||C:\\QEL3|app",
        "QEL MS API|MSMail|C:\\QEL3\\QELMBRG.BAT|C:\\QEL3||cmd", "QEL Paging|Paging|C:\\QEL3\\QEL3PAGE.EXE|C:\\QEL3||app",
        "QEL MCI Mail|MCIMail|C:\\QEL3\\QEL3MCI.EXE|C:\\QEL3||app"}},
      {"a connector installation for cc:Mail",
       {{"QELCC.INI", CrLf({"[ccMail]", "Prg=C:\\CCMAIL"})}, {"QEL32.EXE", ""}, {"QEL3CVIM.EXE", ""}},
       {},
       false,
       "QELCC.INI",
       {"QEL Engine||C:\\QEL3\\QEL32.EXE|C:\\QEL3||app", "QEL cc:Mail VIM|ccMail|C:\\QEL3\\QEL3CVIM.EXE|C:\\CCMAIL|C:\\QEL3|app"}},
      {"a connector installation named with blanks gets its directory quoted as parameters",
       {{"/Program Files/QEL/QELCC.INI", ""}},
       {"\"C:\\Program Files\\QEL\""},
       false,
       "QELCC.INI",
       {"QEL cc:Mail VIM|ccMail|C:\\Program Files\\QEL\\QELWCVIM.EXE||\"C:\\Program Files\\QEL\"|cmd"}},
      {"the Notes VIM for Windows when a MailBox key is in [Notes]",
       {{"QELLN.INI", CrLf({"[Notes]", "MailBox{1}=X", "Prg=C:\\NOTES"})}},
       {},
       false,
       "QELLN.INI",
       {"QEL Lotus Notes|Notes|C:\\QEL3\\QELWLVIM.EXE|C:\\NOTES|C:\\QEL3|cmd"}},
      {"a command line of [Launch]; parameters with a long name are quoted, ones with quotes are not",
       {{"QELMS.INI", CrLf({"[Launch]", "CommandLine=C:\\MS\\BRIDGE.EXE", "Parameters=C:\\Long Directory"})},
        {"QELPAGE.INI", CrLf({"[Launch]", "Parameters=\"C:\\A B\" -x"})}},
       {},
       false,
       "QELMS.INI",
       {"QEL MS API|MSMail|C:\\MS\\BRIDGE.EXE|C:\\QEL3|\"C:\\Long Directory\"|cmd"}},
      {"UUCP when it is active (in any case)",
       {{"QELUUCP.INI", CrLf({"[UUCP]", "Active= on"})}},
       {},
       false,
       "QELUUCP.INI",
       {"QEL UUCP|UUCP|C:\\QEL3\\QEL3UUCP.EXE|C:\\QEL3||app"}},
      {"UUCP over IP, with its console program when it is there",
       {{"QELUUCP.INI", CrLf({"[UUCP]", "Active=ON", "IPPort=540", "[Launch]", "Parameters1=-v"})},
        {"QEL3UUIP.EXE", ""}},
       {},
       false,
       "QELUUCP.INI",
       {"QEL UUCP/IP|UUCP|C:\\QEL3\\QEL3UUIP.EXE|C:\\QEL3|-v|app"}},
      {"the POP3 sender sends for the SMTP server, so no separate sender",
       {{"QELSMTP.INI", CrLf({"[SMTP]", "Dir=C:\\SMTP", "Active=on"})}, {"/SMTP/READER.PWD", ""}},
       {},
       false,
       "QELSMTP.INI",
       {"QEL POP3 & SMTP Sender|SMTP|C:\\QEL3\\QEL3POP.EXE|C:\\QEL3||app",
        "SMTP Server|SMTP|C:\\QEL3\\QEL3SSRV.EXE|C:\\QEL3||app"}},
      {"the SMTP rows take the Display name",
       {{"QELSMTP.INI", CrLf({"[SMTP]", "Dir=C:\\SMTP", "Display=Main", "Active=ON"})}},
       {},
       false,
       "QELSMTP.INI",
       {"Main (Server)|SMTP|C:\\QEL3\\QEL3SSRV.EXE|C:\\QEL3||app",
        "Main (Sender)|SMTP|C:\\QEL3\\QEL3SSND.EXE|C:\\QEL3||app"}},
      {"network sections of a full installation work in their directories",
       {{"QEL3.INI", CrLf({"[Network:Sales]", "DIR=c:\\sales", "", "[NETWORK:X Y]", "Dir = d:\\x y", "[Other]",
                           "DIR=C:\\NOT"})},
        {"QEL3TRAN.EXE", ""},
        {"QEL3NETP.EXE", ""}},
       {},
       true,
       "QEL3.INI",
       {"QEL cc:Mail VIM|ccMail|C:\\QEL3\\QELWCVIM.EXE||C:\\QEL3|cmd", "QEL Lotus Notes|Notes|C:\\QEL3\\QEL3LNV.EXE||C:\\QEL3|app",
        "QEL MS API|MSMail|C:\\QEL3\\QELMBRG.BAT|C:\\QEL3||cmd", "QEL Paging|Paging|C:\\QEL3\\QEL3PAGE.EXE|C:\\QEL3||app",
        "QEL MCI Mail|MCIMail|C:\\QEL3\\QEL3MCI.EXE|C:\\QEL3||app", "Sales (Server)||C:\\QEL3\\QEL3SSRV.EXE|C:\\SALES||app",
        "Sales (Sender)|SMTP|C:\\QEL3\\QEL3SSND.EXE|C:\\SALES||app", "X Y (Server)||C:\\QEL3\\QEL3SSRV.EXE|D:\\XY||app",
        "X Y (Sender)|SMTP|C:\\QEL3\\QEL3SSND.EXE|D:\\XY||app",
        "QEL Translator|Translator|C:\\QEL3\\QEL3TRAN.EXE|C:\\QEL3||app",
        "QEL NetPorter|API:NetPorter|C:\\QEL3\\QEL3NETP.EXE|C:\\QEL3||app"}},
      {"network sections of a connector installation pass their directory as parameters",
       {{"QELSMTP.INI", CrLf({"[Launch]", "Parameters3=-s", "CommandLine2=C:\\N\\SRV.EXE", "[Network:Sales]",
                              "DIR=C:\\SALES DEPARTMENT"})}},
       {},
       false,
       "QELSMTP.INI",
       {"Sales (Server)||C:\\N\\SRV.EXE||\"C:\\SALESDEPARTMENT\"|app",
        "Sales (Sender)|SMTP|C:\\QEL3\\QEL3SSND.EXE||-s|app"}},
      {"NotChecked lines in [Launch] leave rows unchecked, compared without blanks and case",
       {{"QELCC.INI", CrLf({"[Other]", "NotChecked=QEL Engine", "[Launch]", "NotChecked = qelcc:mail vim"})},
        {"QEL32.EXE", ""}},
       {},
       false,
       "QELCC.INI",
       {"QEL Engine||C:\\QEL3\\QEL32.EXE|C:\\QEL3||app",
        "QEL cc:Mail VIM|ccMail|C:\\QEL3\\QELWCVIM.EXE||C:\\QEL3|cmd|unchecked"}},
  };
  for (const Case& c : cases) {
    // A new tree for each case, since one INI file or program left over would change the rows of
    // the next.
    DosTree tree;
    // Made even when no file goes into it, because Discover changes to this directory.
    tree.MakeDir("QEL3");
    // A leading slash means the root of drive C: "/SMTP/READER.PWD" becomes C:\SMTP\READER.PWD,
    // while "QEL32.EXE" becomes C:\QEL3\QEL32.EXE.
    for (const auto& [path, content] : c.files) tree.Write(path.starts_with('/') ? path.substr(1) : "QEL3/" + path, content);
    // The start is from QEL3 in each case. The one that names C:\Program Files\QEL as a parameter
    // thus shows that a parameter wins over the current directory.
    const Discovered found = Discover(tree, "QEL3", c.parameters);
    EXPECT_EQ(found.rows, c.rows) << c.what;
    EXPECT_EQ(found.boxes, std::vector<std::string>()) << c.what;
    EXPECT_EQ(FullInstall, c.fullInstall) << c.what;
    EXPECT_EQ(IniName, c.iniName) << c.what;
  }
}

TEST(Discovery, TheMsMailBatchFileIsWrittenAtEveryStartOrTheRowLeftOut) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", "");
  tree.Write("QEL3/QELMBRG.BAT", "old");
  // Five rows are the five families. There is no engine row because QEL32.EXE is missing. Building
  // the table has also replaced the old content of the batch file.
  EXPECT_EQ(Discover(tree, "QEL3", {}).rows.size(), 5u);
  EXPECT_EQ(tree.Read("QEL3/QELMBRG.BAT"), "QELMBRG.EXE %1 %2\r\n");

  // Makes the next write fail with error 5, access denied, while the file itself stays in place.
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\QEL3\\QELMBRG.BAT", plat::kAttrReadOnly), 0);
  const Discovered found = Discover(tree, "QEL3", {});
  EXPECT_EQ(found.boxes, std::vector<std::string>{"Error 5: Could not create QELMBRG.BAT"});
  for (const std::string& row : found.rows) EXPECT_FALSE(row.starts_with("QEL MS API")) << row;
  // 5 - 1 = 4: the failure costs the MS API row and nothing else.
  EXPECT_EQ(found.rows.size(), 4u);
}

// Without an INI file the installation is neither full nor a connector. The translator is not
// listed although its program is there, so the engine row alone does not depend on the kind of
// installation.
TEST(Discovery, WithoutAnyIniFileOnlyTheEngineIsListedAndEachReadSaysWhy) {
  DosTree tree;
  tree.Write("QEL3/QEL32.EXE", "");
  tree.Write("QEL3/QEL3TRAN.EXE", "");
  const Discovered found = Discover(tree, "QEL3", {});
  EXPECT_EQ(found.rows, std::vector<std::string>{"QEL Engine||C:\\QEL3\\QEL32.EXE|C:\\QEL3||app"});
  // The check mark's read of the missing file.
  EXPECT_EQ(found.boxes, std::vector<std::string>{"I/O error #2: C:\\QEL3\\QEL3.INI could not be found!"});
  // FullInstall is a global that an earlier test may have left true, so the recognition has to
  // clear it.
  EXPECT_FALSE(FullInstall);
}

// The line is searched from the top, and the name of the section it stands in comes back in upper
// case without blanks: "[ Launch ]" gives LAUNCH.
TEST(Discovery, FindLineSectionNamesTheSectionOfTheFirstEqualLine) {
  DosTree tree;
  tree.Write("QEL3.INI", CrLf({"top=1", "[ Launch ]", "NotChecked=A", "[Other]", "NOTCHECKED=B", "NotChecked=A"}));
  // The file lies in the root of the drive. InstallDir is kept without a trailing backslash, so
  // the root is just "C:".
  InstallDir = "C:";
  IniName = "QEL3.INI";
  // With canonical set, blanks and case do not count: "not checked = b" finds NOTCHECKED=B in
  // [Other]. Without it the line must match exactly, and "NotChecked=B" finds nothing. An empty
  // result has two meanings: no such line, or a line above the first section, as top=1 is.
  struct Case {
    const char* line;
    bool canonical;
    const char* section;
  } cases[] = {
      {"NotChecked=A", true, "LAUNCH"}, {"not checked = b", true, "OTHER"}, {"NOTCHECKED=B", false, "OTHER"},
      {"NotChecked=B", false, ""},      {"top=1", false, ""},              {"NotChecked=C", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLineSection(c.line, "", c.canonical), c.section) << c.line;
}

// The blank after the program is there even without parameters. A program path with blanks is put
// in quotes unless it has them already. The parameters are passed on as they are, because the
// table has quoted them where needed.
TEST(ModuleStart, TheCommandLineIsTheProgramABlankAndTheParameters) {
  struct Case {
    const char* program;
    const char* parameters;
    const char* commandLine;
  } cases[] = {
      {"C:\\QEL3\\QEL32.EXE", "", "C:\\QEL3\\QEL32.EXE "},
      {"C:\\QEL3\\QEL3CVIM.EXE", "C:\\QEL3", "C:\\QEL3\\QEL3CVIM.EXE C:\\QEL3"},
      {"C:\\Program Files\\QEL\\QELMBRG.BAT", "\"C:\\Program Files\\QEL\"",
       "\"C:\\Program Files\\QEL\\QELMBRG.BAT\" \"C:\\Program Files\\QEL\""},
      {"\"C:\\A B\\X.EXE\"", "-v", "\"C:\\A B\\X.EXE\" -v"},
  };
  for (const Case& c : cases) {
    // The command line is made from these two fields, so the others can stay at their defaults.
    ModuleEntry entry;
    entry.Program = c.program;
    entry.Parameters = c.parameters;
    EXPECT_EQ(ModuleCommandLine(entry), c.commandLine) << c.program;
  }
}

// The suffix is the number at the end of the row's keys in [Launch], such as Parameters1 or
// CommandLine2. The program's name is looked for anywhere in the path and in any case, UUCP before
// POP: C:\UUCP.EXE\POP.EXE gives 1, not 4. A program without numbered keys gives an empty suffix.
TEST(Properties, TheKeySuffixFollowsTheProgram) {
  struct Case {
    const char* program;
    const char* suffix;
  } cases[] = {
      {"C:\\QEL3\\QEL3UUCP.EXE", "1"}, {"C:\\QEL3\\QELWUUIP.EXE", "1"}, {"C:\\QEL3\\QEL3SSRV.EXE", "2"},
      {"c:\\qel\\qel3ssnd.exe", "3"},  {"C:\\QEL3\\QEL3POP.EXE", "4"},  {"C:\\QEL3\\QEL3CVIM.EXE", ""},
      {"C:\\UUCP.EXE\\POP.EXE", "1"},
  };
  // STREQ compares the characters. EXPECT_EQ on two C strings would compare their addresses.
  for (const Case& c : cases) EXPECT_STREQ(KeySuffix(c.program), c.suffix) << c.program;
}

// A placement counts only as a whole: four numbers, blanks around them allowed, with a width above
// zero. 4000000000 does not fit a 32-bit integer and spoils the whole line, while a negative left
// edge is fine. The delay is 5 when missing or not a number and is otherwise held within 0 to 59,
// so 60 becomes 59 and -1 becomes 0.
TEST(Settings, TheStartUpReadsTakeWhatIsSoundAndIgnoreTheRest) {
  DosTree tree;
  InstallDir = "C:";
  IniName = "QEL3.INI";
  // The switches must read exactly ON: "on" and " ON" count as off. Terminate is heeded only when
  // LaunchAll is ON, so OFF with Terminate=ON leaves both false.
  struct Case {
    std::vector<std::string> launch;  // the lines of [Launch]
    const char* placement;            // "" when the window keeps its designed place
    int delay;
    bool autoLaunch;
    bool terminate;
  } cases[] = {
      {{"XYWH=10,20,300,400", "WaitInt=7", "LaunchAll=ON", "Terminate=ON"}, "10,20,300,400", 7, true, true},
      {{}, "", 5, false, false},
      {{"XYWH=-5, 20 ,300,4000000000", "WaitInt="}, "", 5, false, false},
      {{"XYWH=-5,20,300,400x", "WaitInt=abc"}, "", 5, false, false},
      {{"XYWH=1,2,3", "WaitInt=60"}, "", 59, false, false},
      {{"XYWH=1,2,0,5", "WaitInt=-1"}, "", 0, false, false},
      {{"XYWH=1,2,300,400       x", "WaitInt= 3 "}, "1,2,300,400", 3, false, false},  // ten characters of height
      {{"XYWH=-5, 20 ,300,400", "LaunchAll=on", "Terminate=ON"}, "-5,20,300,400", 5, false, false},
      {{"LaunchAll= ON"}, "", 5, false, false},
      {{"LaunchAll=OFF", "Terminate=ON"}, "", 5, false, false},
      {{"LaunchAll=ON", "Terminate=on"}, "", 5, true, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines{"[Launch]"};
    lines.insert(lines.end(), c.launch.begin(), c.launch.end());
    tree.Write("QEL3.INI", CrLf(lines));
    // The optional is empty as soon as any part of XYWH is unusable. It is shown as "" below, so
    // that one string comparison covers both outcomes.
    const std::optional<WindowPlacement> placement = ReadWindowPlacement();
    const std::string shown = placement ? std::to_string(placement->left) + "," + std::to_string(placement->top) + "," +
                                              std::to_string(placement->width) + "," + std::to_string(placement->height)
                                        : "";
    // New settings for each case, so that a value left out of the file shows its default and not
    // that of the case before.
    LaunchSettings settings;
    ReadStartDelay(settings);
    // Sets both switches, AutoLaunch and TerminateAfterLaunch, since the second depends on the
    // first.
    ReadAutoLaunch(settings);
    const std::string what = CrLf(lines);
    EXPECT_EQ(shown, c.placement) << what;
    EXPECT_EQ(settings.StartDelay, c.delay) << what;
    EXPECT_EQ(settings.AutoLaunch, c.autoLaunch) << what;
    EXPECT_EQ(settings.TerminateAfterLaunch, c.terminate) << what;
  }
}
