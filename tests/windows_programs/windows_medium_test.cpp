// The Windows medium installed and used under Wine as an administrator does
// on Windows: setup from the medium, unattended, into a directory on drive C:
// of the build's Wine prefix; the tree it leaves, file by file; QEL3.INI
// with the site's details; the shortcut in the Start menu, read as the shell
// reads a .LNK file; the installed launcher starting the Windows stand-in
// module by itself at start-up; the installed sorter sorting the demo's
// messages; and, told that the shell is Program Manager (QEL_WINVER=3.51),
// the group made through DDE.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/canonical.h"
#include "tests/support/child_process.h"
#include "tests/support/installed_tree.h"
#include "tests/support/probe_log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_link.h"

// After the layer's headers, whose names windows.h would rename.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

using testing_support::ChildProcess;
using testing_support::FilesBelow;
using testing_support::ReadHostFile;
using testing_support::ScopedEnv;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string kRegInfo =
    "[RegInfo]\r\nEmail=postmaster@example.com\r\nCompany=Example Ltd\r\nContact=A. Admin\r\n"
    "Tel=+1 555 0100\r\nFax=+1 555 0101\r\n";

std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The built medium as the programs see it: Wine's Z: is the host's /.
const std::string& Medium() {
  static const std::string medium = Backslashed(QEL_WINDOWS_MEDIUM);
  return medium;
}

// The Start menu's Programs folder as the system knows it.
fs::path ProgramsFolder() {
  PWSTR path = nullptr;
  EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &path), S_OK);
  const fs::path folder(path != nullptr ? path : L"");
  CoTaskMemFree(path);
  return folder;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<std::uint16_t> Records(const fs::path& file) {
  const std::string bytes = ReadHostFile(file);
  std::vector<std::uint16_t> records;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    records.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
  return records;
}

// A status file: record 0, then record 1, the deliveries outstanding.
std::string Status(std::uint16_t outstanding) {
  return std::string{'\0', '\0', static_cast<char>(outstanding & 0xFF), static_cast<char>(outstanding >> 8)};
}

Words Lines(const std::string& text) {
  Words lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string TestName() {
  return Normalized(::testing::UnitTest::GetInstance()->current_test_info()->name()).str();
}

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error
};

ProgramRun RunProgram(const std::string& program, const Words& arguments, const std::string& workDir) {
  ChildProcess child(program, arguments, {.workDir = workDir, .mergeStderr = true});
  std::string output = child.ReadAll();
  return {child.Wait(), std::move(output)};
}

// An installation from the medium, new for each test, in C:\QELTESTS\<TEST>
// (upper case, as the installer takes a directory).
class WindowsMedium : public ::testing::Test {
 protected:
  WindowsMedium()
      : base_(fs::path("C:\\QELTESTS") / TestName()),
        installDir_((base_ / "QEL3").string()) {
    fs::remove_all(base_);
    fs::create_directories(base_);
    fs::remove_all(ProgramsFolder() / "QEL");
  }
  ~WindowsMedium() override { fs::remove_all(base_); }

  // setup from the medium's first disk with an answer file beside the installation.
  ProgramRun Install() const {
    const fs::path answers = base_ / "SITE.ANS";
    WriteFile(answers, "[Wizard]\r\nTargetDir=" + installDir_ + "\r\n" + kRegInfo);
    return RunProgram(Medium() + "\\DISK1\\SETUP.EXE", {"/ANSWERS=" + answers.string()}, Medium() + "\\DISK1");
  }
  ProgramRun InstallOrFail() const {
    ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run;
  }
  fs::path Installed(const std::string& relative) const { return fs::path(installDir_) / relative; }

  fs::path base_;
  std::string installDir_;
  ScopedEnv unattended{"QEL_UNATTENDED", "1"};
  ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

}  // namespace

TEST_F(WindowsMedium, HoldsWindowsProgramsOnly) {
  // Every file that is a program (a header of an executable format) is a
  // Windows one, a PE file; the medium carries no Linux executable.
  std::size_t programs = 0;
  for (const auto& [relative, path] : FilesBelow(QEL_WINDOWS_MEDIUM)) {
    const std::string head = ReadHostFile(path).substr(0, 4096);
    EXPECT_FALSE(head.starts_with("\x7F" "ELF")) << relative;
    EXPECT_FALSE(head.starts_with("#!")) << relative << " is a script of a POSIX shell";
    if (!head.starts_with("MZ")) continue;
    ++programs;
    ASSERT_GE(head.size(), 0x40u) << relative;
    const std::uint32_t pe = static_cast<unsigned char>(head[0x3C]) | static_cast<unsigned char>(head[0x3D]) << 8;
    EXPECT_EQ(head.substr(pe, 4), std::string("PE\0\0", 4)) << relative;
  }
  // The seven programs, the stand-in module, Qt's three libraries and two
  // platforms, the compiler's three run-time libraries.
  EXPECT_EQ(programs, 16u);
  for (const char* file : {"DISK1/SETUP.EXE", "DISK1/INSTL32.EXE", "DISK1/Qt6Core.dll", "DISK1/PLATFORMS/qwindows.dll",
                           "DISK1/PLATFORMS/qoffscreen.dll", "DISK1/libstdc++-6.dll", "DISK1/QEL3.HLP",
                           "DISK1/HELP/380.HTM", "DISK1/ICONS/48X48/LAUNCH.PNG", "DISK6/LAUNCH.EXE"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(QEL_WINDOWS_MEDIUM) / file)) << file;
  for (int disk = 1; disk <= 7; ++disk) {
    const std::string label = "DISK" + std::to_string(disk) + "/DISK." + std::to_string(disk);
    EXPECT_TRUE(fs::is_regular_file(fs::path(QEL_WINDOWS_MEDIUM) / label)) << label;
  }
}

TEST_F(WindowsMedium, SetupInstallsTheTreeFileByFileWithTheSitesDetailsAndTheStartMenuShortcut) {
  const ProgramRun run = InstallOrFail();
  EXPECT_NE(run.output.find("Installing into " + installDir_ + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Disk 7 of 7: 100% (installation 100%)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Installation: The installation has now been completed!\n"), std::string::npos)
      << run.output;

  // Every file of the seven disks but their label files, with the medium's
  // bytes and time stamp, and the gateway's own files; nothing else.
  std::map<std::string, fs::path> expected;
  for (int disk = 1; disk <= 7; ++disk)
    for (const auto& [relative, path] : FilesBelow(fs::path(QEL_WINDOWS_MEDIUM) / ("DISK" + std::to_string(disk))))
      if (!Normalized(path.filename().string()).contains("DISK.")) expected[Normalized(relative).str()] = path;
  const std::set<std::string> own = {"QEL3.INI", "GATES/GROUP.DB", "GATES/PRIV.DB", "GATES/PRIV.INT",
                                     "GATES/PRIV.QEL"};
  std::set<std::string> installed;
  for (const auto& [relative, path] : FilesBelow(installDir_)) {
    const std::string name = Normalized(relative).str();  // names compare as Windows compares them
    installed.insert(name);
    if (!own.contains(name)) testing_support::ExpectCopyFromMedium(name, path, expected);
  }
  for (const auto& [name, path] : expected) EXPECT_TRUE(installed.contains(name)) << "missing: " << name;
  for (const std::string& name : own) EXPECT_TRUE(installed.contains(name)) << "missing: " << name;
  EXPECT_EQ(fs::file_size(Installed("GATES\\GROUP.DB")), 1281u);
  EXPECT_TRUE(fs::is_directory(Installed("GATES\\FILES")));
  EXPECT_EQ(ReadHostFile(Installed("QEL3.INI")), kRegInfo);

  // Of the four programs the menu offers, the medium has StartDeck: one
  // shortcut, in the folder QEL of the Start menu's Programs.
  std::set<std::string> shortcuts;
  for (const auto& entry : fs::directory_iterator(ProgramsFolder() / "QEL"))
    shortcuts.insert(entry.path().filename().string());
  ASSERT_EQ(shortcuts, std::set<std::string>{"QEL StartDeck.LNK"});
  testing_support::ShellLinkFile link;
  ASSERT_EQ(testing_support::ReadShellLink(ReadHostFile(ProgramsFolder() / "QEL" / "QEL StartDeck.LNK"), link), "");
  const std::string launch = installDir_ + "\\LAUNCH.EXE";
  EXPECT_EQ(Normalized(link.Target()), Normalized(launch));
  EXPECT_GT(link.idListItems, 0u);
  EXPECT_EQ(Normalized(link.workingDirectory), Normalized(installDir_));
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(Normalized(link.iconLocation), Normalized(launch));
  EXPECT_EQ(link.iconIndex, 0);
  EXPECT_EQ(link.showCommand, 1u);
  EXPECT_EQ(link.hotKey, 0u);
  EXPECT_EQ(link.name, "Start the modules of the QEL mail gateway");
}

TEST_F(WindowsMedium, TheInstalledLauncherStartsTheWindowsModulesByItselfAndEnds) {
  InstallOrFail();
  if (HasFailure()) return;
  // The stand-in module, copied up as the engine and the cc:Mail connector.
  for (const char* module : {"QEL32.EXE", "QEL3CVIM.EXE"})
    fs::copy_file(Installed("PROBE\\QELPROBE.EXE"), Installed(module));
  fs::create_directories(Installed("GATES\\CCMAIL"));
  const std::string ini = ReadHostFile(Installed("QEL3.INI")) + "[ccMail]\r\nPrg=" + installDir_ +
                          "\\GATES\\CCMAIL\r\n[Launch]\r\nLaunchAll=ON\r\nTerminate=ON\r\nWaitInt=0\r\n"
                          "Parameters=/A \"C:\\Program Files\\x y\" z\r\nNotChecked=QEL Lotus Notes\r\n"
                          "NotChecked=QEL MS API\r\nNotChecked=QEL Paging\r\nNotChecked=QEL MCI Mail\r\n";
  WriteFile(Installed("QEL3.INI"), ini);

  const ProgramRun launch = RunProgram(installDir_ + "\\LAUNCH.EXE", {}, installDir_);
  EXPECT_EQ(launch.exitCode, 0) << launch.output;
  EXPECT_EQ(launch.output.find("could not"), std::string::npos) << launch.output;
  const auto engines = testing_support::AwaitProbeStarts(Installed("QEL32.LOG").string(), 1);
  const auto connectors = testing_support::AwaitProbeStarts(Installed("QEL3CVIM.LOG").string(), 1);
  ASSERT_EQ(engines.size(), 1u) << launch.output;
  ASSERT_EQ(connectors.size(), 1u) << launch.output;
  EXPECT_EQ(Normalized(engines[0].module), Normalized(installDir_ + "\\QEL32.EXE"));
  EXPECT_EQ(Normalized(engines[0].workDir), Normalized(installDir_));
  EXPECT_EQ(engines[0].parameters, Words{});
  EXPECT_EQ(Normalized(connectors[0].module), Normalized(installDir_ + "\\QEL3CVIM.EXE"));
  EXPECT_EQ(Normalized(connectors[0].workDir), Normalized(installDir_ + "\\GATES\\CCMAIL"));
  EXPECT_EQ(connectors[0].parameters, (Words{"/A", "C:\\Program Files\\x y", "z"}));
  for (const auto* start : {&engines[0], &connectors[0]}) {
    EXPECT_EQ(Normalized(start->read), Normalized(installDir_ + "\\QEL3.INI"));
    EXPECT_EQ(start->lines, Lines(ini));
  }
}

TEST_F(WindowsMedium, TheInstalledSorterSortsTheDemosMessagesAsOnLinux) {
  InstallOrFail();
  if (HasFailure()) return;
  // The demo's gates and messages (run-demo, step 3).
  std::string identity;
  for (int c = 0; c < 256; ++c) identity += static_cast<char>(c);
  WriteFile(Installed("UNIX.ICV"), identity);
  WriteFile(Installed("UNIX.OCV"), identity);
  WriteFile(Installed("QEL3.INI"),
            ReadHostFile(Installed("QEL3.INI")) +
                "\r\n[General]\r\nQELADMIN=postmaster@qel.example\r\n\r\n"
                "[SMTP]\r\nActive=ON\r\nDisplay=Internet mail\r\nDIR=GATES\\SMTP\r\n"
                "GATENAME=example.com {Internet mail}\r\n\r\n"
                "[CCMAIL]\r\nDIR=GATES\\CCMAIL\r\nGATENAME=ccmail.local\r\n\r\n"
                "[MHS]\r\nGATENAME=mhs.local\r\nDIR=GATES\\MHS\r\n\r\n"
                "[LOCAL]\r\nDIR=GATES\\LOCAL\r\nGATENAME= {local post office}\r\n\r\n"
                "[ADMIN]\r\nDIR=GATES\\ADMIN\r\nGATENAME=qel.example {the administrator}\r\n");
  for (const char* gate : {"SMTP", "CCMAIL", "MHS", "LOCAL", "ADMIN"})
    fs::create_directories(Installed(std::string("GATES\\") + gate));
  const fs::path files = Installed("GATES\\FILES");
  WriteFile(files / "DEMO0001.MSG",
            "101 alice@ccmail.local\r\n201 bob@example.com\r\n201 carol@example.com\r\n241 dave@mhs.local\r\n"
            "301 Quarterly figures\r\n900 Here they are.\r\n");
  WriteFile(files / "DEMO0001.STA", Status(3));
  WriteFile(files / "DEMO0002.MSG",
            "101 bob@example.com\r\n201 Eve Smith <eve@local>\r\n201 frank@nowhere.example\r\n301 Lunch\r\n"
            "900 Friday?\r\n");
  WriteFile(files / "DEMO0002.STA", Status(2));
  WriteFile(files / "DEMO0003.MSG",
            "101 dave@mhs.local\r\n201 gina@gone.example\r\n801 photo.jpg\r\n802 DEMO0003.001\r\n301 Holiday\r\n"
            "900 See the photo.\r\n");
  WriteFile(files / "DEMO0003.STA", Status(1));
  WriteFile(files / "DEMO0003.001", "JPEG");

  const ProgramRun sort = RunProgram(installDir_ + "\\QELSORT.EXE", {"*"}, installDir_);
  EXPECT_EQ(sort.exitCode, 0) << sort.output;

  // Where each recipient went, as the Linux build sends them (the demo's report).
  EXPECT_EQ(Records(Installed("GATES\\SMTP\\DEMO0001.IDX")), (std::vector<std::uint16_t>{2, 3}));
  EXPECT_EQ(Records(Installed("GATES\\MHS\\DEMO0001.IDX")), std::vector<std::uint16_t>{4});
  EXPECT_EQ(ReadHostFile(files / "DEMO0001.STA"), Status(3));
  EXPECT_EQ(Records(Installed("GATES\\LOCAL\\DEMO0002.IDX")), std::vector<std::uint16_t>{2});
  EXPECT_EQ(ReadHostFile(files / "DEMO0002.STA"), Status(1));
  for (const char* gone : {"DEMO0003.MSG", "DEMO0003.STA", "DEMO0003.001"})
    EXPECT_FALSE(fs::exists(files / gone)) << gone;
  // The two notices, to the senders with the administrator in copy, each
  // distributed at once: to the sender's gate and to the administrator's.
  std::map<std::string, Words> notices;  // by the recipient they return
  for (const auto& entry : fs::directory_iterator(files)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("QEL") || !name.ends_with(".MSG")) continue;
    const Words lines = Lines(ReadHostFile(entry.path()));
    ASSERT_EQ(lines.size(), 6u) << name;
    notices[lines[5]] = lines;
    const std::string base = name.substr(0, name.size() - 4);
    EXPECT_EQ(Records(Installed("GATES\\ADMIN\\" + base + ".IDX")), std::vector<std::uint16_t>{3}) << name;
    EXPECT_EQ(ReadHostFile(files / (base + ".STA")), Status(2)) << name;
  }
  EXPECT_EQ(notices["900 frank@nowhere.example"],
            (Words{"101 postmaster@qel.example", "201 bob@example.com", "241 postmaster@qel.example",
                   "301 Delivery Failure: Lunch", "900 No route found to local post office:",
                   "900 frank@nowhere.example"}));
  EXPECT_EQ(notices["900 gina@gone.example"],
            (Words{"101 postmaster@qel.example", "201 dave@mhs.local", "241 postmaster@qel.example",
                   "301 Delivery Failure: Holiday", "900 No route found to local post office:",
                   "900 gina@gone.example"}));
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(WindowsMedium, UnderProgramManagerTheGroupIsMadeThroughDde) {
  // A server of Program Manager's service; the installer is told the shell's
  // version is 3.51.
  ChildProcess programManager(QEL_PROGMAN_STAND_IN, {});
  ASSERT_EQ(programManager.ReadLine(), "Ready");
  const ScopedEnv shell("QEL_WINVER", "3.51");
  // Should the conversation not open, the installer starts Program Manager
  // by its name: not Wine's, which would stay.
  const ScopedEnv path("PATH", "C:\\windows");
  InstallOrFail();
  Words commands;  // until it ends, with the conversation
  for (std::string line; !(line = programManager.ReadLine()).empty();) commands.push_back(line);
  EXPECT_EQ(programManager.Wait(), 0);
  EXPECT_EQ(commands, (Words{"Execute: [CreateGroup(QEL)]\\r\\n",
                             "Execute: [AddItem(" + installDir_ + "\\LAUNCH.EXE,QEL StartDeck,,,)]\\r\\n"}));
  EXPECT_FALSE(fs::exists(ProgramsFolder() / "QEL"));  // and no shortcuts
}
