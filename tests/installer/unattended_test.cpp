// Unattended installation as an administrator runs it: the built setup and
// instl32, the built medium mapped read-only as D:, an empty drive E: as
// the target, and what they leave there, file by file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/canonical.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "installer/installation_run.h"
#include "installer/setupvar.h"
#include "installer/startup.h"
#include "installer/step_state.h"
#include "platform/host_calls_posix.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/dos_tree.h"
#include "tests/support/installed_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x_display.h"

using testing_support::ChildProcess;
using testing_support::DosStampOf;
using testing_support::DosTree;
using testing_support::FilesBelow;
using testing_support::ReadHostFile;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// Older than the medium's files, for copies that an update has to replace.
const std::uint32_t kOldDate = plat::PackDosTime({1996, 5, 2, 8, 30, 0});

// QEL_BIN must be set to the directory of the built programs, since a string cannot be made from a
// null pointer.
std::string Program(const char* name) { return std::string(std::getenv("QEL_BIN")) + "/" + name; }

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error
};

// The newline makes the end of the line count: "Installing into E:\QEL3" is not found in
// "Installing into E:\QEL30". The start is not tied to a line start, and a line may itself hold
// newlines, for messages of several lines.
bool Holds(const std::string& output, const std::string& line) {
  return output.find(line + "\n") != std::string::npos;
}

bool Executable(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0; }

class Unattended : public ::testing::Test {
 protected:
  // C: holds the Windows directory and the answer files, D: the medium, E:
  // the drive the gateway goes to.
  explicit Unattended(const std::string& medium = QEL_MEDIUM)
      : tree("D=" + medium + ":ro;E=%ROOT%/TARGET"), medium_(medium) {
    // E: is mapped to this directory, so it must exist before a program uses the drive.
    tree.MakeDir("TARGET");
  }

  void WriteAnswers(const std::string& lines) const { tree.Write("ANSWERS.INI", lines); }

  // Without a directory the program starts in the root of the tree, which is C:\. Standard error
  // is merged into the output, so messages are found whichever stream they went to.
  ProgramRun Run(const char* program, const std::vector<std::string>& arguments, const std::string& dir = "") const {
    ChildProcess child(Program(program), arguments, {.workDir = dir.empty() ? tree.root() : dir, .mergeStderr = true});
    // The output is read to its end before the wait; a child that fills the pipe while nobody
    // reads would block and never exit.
    const std::string output = child.ReadAll();
    return {child.Wait(), output};
  }
  // Starts the installer directly with the arguments it wants from setup, for tests of the
  // installer's own checks.
  ProgramRun Installer(const std::string& sourceDir) const {
    return Run("instl32", {"ZQX", "V30", sourceDir, "/ANSWERS=C:\\ANSWERS.INI"});
  }

  // The installed tree holds exactly the medium's files of the disk
  // directories given (relative to the medium), without label files, and
  // the gateway's own (each with its bytes, where given); each copy with
  // its medium's bytes and time stamp.
  void ExpectInstalledFrom(const std::vector<std::string>& disks,
                           const std::map<std::string, std::optional<std::string>>& own) const {
    // Compares in both directions: each installed file must be one of the gateway's own or a copy
    // from the medium, and each expected file must be installed. Paths are relative to the disk
    // directory, so files of different disks come together in one tree.
    const fs::path target = tree.Host("TARGET/QEL3");
    std::map<std::string, fs::path> expected;
    for (const std::string& disk : disks)
      for (const auto& [relative, path] : FilesBelow(fs::path(medium_) / disk))
        if (!Normalized(path.filename().string()).contains("DISK.")) expected[relative] = path;
    // With a wrong medium path the comparison would have nothing to compare, so an empty list ends
    // the check here.
    ASSERT_FALSE(expected.empty());
    const std::map<std::string, fs::path> installed = FilesBelow(target);
    for (const auto& [relative, path] : installed) {
      // The gateway's own files are looked up first. A medium may hold a file of the same name, as
      // the single-directory one does with QEL3.INI, and the installed one must then not be
      // compared with it.
      if (const auto file = own.find(relative); file != own.end()) {
        // An empty optional asks only that the file is there, for contents that the caller does
        // not fix.
        if (file->second) {
          EXPECT_EQ(ReadHostFile(path), *file->second) << relative;
        }
        continue;
      }
      testing_support::ExpectCopyFromMedium(relative, path, expected);
      // A program keeps its execute bit, and a name DOS would run gets one.
      if (const auto medium = expected.find(relative); medium != expected.end()) {
        // A file without the bit on the medium still gets it when its name is a program's; one
        // that has neither must stay without it.
        EXPECT_EQ(Executable(path), Executable(medium->second) || plat::IsProgramName(relative)) << relative;
      }
    }
    for (const auto& [relative, path] : expected) EXPECT_TRUE(installed.contains(relative)) << "missing: " << relative;
    for (const auto& [file, bytes] : own) EXPECT_TRUE(installed.contains(file)) << "missing: " << file;
    EXPECT_EQ(fs::file_size(target / "GATES/GROUP.DB"), 1281u);
    EXPECT_TRUE(fs::is_directory(target / "GATES/FILES"));
    // Named one by one besides the rule above, so that these programs must be present and able to
    // start even if the rule for names changes.
    for (const char* program : {"SETUP.EXE", "INSTL32.EXE", "QELSORT.EXE", "QELWSORT.EXE", "PRIVRESET.EXE",
                                "QELCMD.EXE", "SCANNER/clamav-viruscmd.sh"})
      EXPECT_TRUE(Executable(target / program)) << program;
  }
  // The gateway's own files of a new installation: the databases made now
  // and QEL3.INI with the site's contact.
  static std::map<std::string, std::optional<std::string>> NewGatewayFiles(const std::string& configuration) {
    // The databases are given without bytes; GROUP.DB has its size checked in ExpectInstalledFrom.
    return {{"QEL3.INI", configuration},
            {"GATES/GROUP.DB", std::nullopt},
            {"GATES/PRIV.DB", std::nullopt},
            {"GATES/PRIV.INT", std::nullopt},
            {"GATES/PRIV.QEL", std::nullopt}};
  }
  // The one menu entry of the medium's programs, valid.
  void ExpectTheLauncherInTheMenu() const {
    std::set<std::string> entries;
    for (const fs::directory_entry& file : fs::directory_iterator(tree.Host("share/applications/QEL")))
      entries.insert(file.path().filename().string());
    // Comparing the whole set also rules out entries for programs that the medium does not have.
    EXPECT_EQ(entries, std::set<std::string>{"QEL StartDeck.desktop"});
    const std::string entry = tree.Host("share/applications/QEL/QEL StartDeck.desktop");
    EXPECT_EQ(testing_support::DesktopFileComplaints(entry), "");
    const testing_support::DesktopEntry keys = testing_support::ReadDesktopEntry(entry);
    EXPECT_EQ(keys.at("Path"), tree.Host("TARGET/QEL3"));
    EXPECT_EQ(keys.at("Comment"), "Start the modules of the QEL mail gateway");
    EXPECT_EQ(keys.at("Categories"), "Network;Email;");
    // The program's own icon, from the installation into the user's icon theme, as a menu finds it.
    EXPECT_EQ(keys.at("Icon"), "qel-launch");
    if (testing_support::IconThemeInstalled()) {
      EXPECT_EQ(testing_support::LookUpIcon("qel-launch", 32), tree.Host("share/icons/hicolor/32x32/apps/qel-launch.png"));
      EXPECT_EQ(ReadHostFile(testing_support::LookUpIcon("qel-launch", 32)), ReadHostFile(tree.Host("TARGET/QEL3/ICONS/32X32/LAUNCH.PNG")));
      // There is no picture of size 100 to expect; the lookup must settle for the nearby 128.
      EXPECT_EQ(testing_support::LookUpIcon("qel-launch", 100), tree.Host("share/icons/hicolor/128x128/apps/qel-launch.png"));
    }
    EXPECT_TRUE(fs::exists(tree.Host("share/icons/hicolor/scalable/apps/qel-launch.svg")));
  }
  // The help, which StartDeck opens at its topics.
  void ExpectTheHelp() const {
    for (const char* file : {"QEL3.HLP", "HELP/INDEX.HTM", "HELP/380.HTM", "HELP/382.HTM", "HELP/384.HTM"})
      EXPECT_TRUE(fs::is_regular_file(tree.Host("TARGET/QEL3/") + file)) << file;
  }

  const std::string& medium() const { return medium_; }

  // Declared before the environment members, because they ask it for their paths and members are
  // built in the order of declaration. They are also destroyed in reverse, so the environment is
  // restored before the tree goes.
  DosTree tree;
  // The desktop's menus lie in the tree.
  ScopedEnv dataHome{"XDG_DATA_HOME", tree.Host("share").c_str()};
  ScopedEnv configHome{"XDG_CONFIG_HOME", tree.Host("config").c_str()};
  // These two are inherited by the programs the tests start: the run counts as unattended, and Qt
  // needs no display.
  ScopedEnv unattended{"QEL_UNATTENDED", "1"};
  ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};

 private:
  // Initialized after the tree, which is why the constructor builds the drive map from its
  // parameter and not from this member.
  std::string medium_;
};

}  // namespace

TEST_F(Unattended, SetupInstallsANewGatewayFromTheDiskDirectories) {
  // The blanks around the equals sign and the lower-case path are part of the test: the run must
  // report the directory as E:\QEL3.
  WriteAnswers("[Wizard]\r\nTargetDir = e:\\qel3\r\n[RegInfo]\r\nCompany=Example Ltd\r\n");
  // No medium is named, so setup has to find it from the directory it is started in.
  const ProgramRun run = Run("setup", {"/ANSWERS=C:\\ANSWERS.INI"}, QEL_MEDIUM "/DISK1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "Installing into E:\\QEL3")) << run.output;
  EXPECT_TRUE(Holds(run.output, "Disk 7 of 7: 100% (installation 100%)")) << run.output;
  EXPECT_TRUE(Holds(run.output, "Installation: The installation has now been completed!")) << run.output;
  // Every progress line as an administrator's script would parse it.
  const std::regex progress(R"(Disk [1-7] of 7: \d{1,3}% \(installation \d{1,3}%\))");
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Disk ")) {
      EXPECT_TRUE(std::regex_match(line, progress)) << line;
    }
  // The keys without an answer are expected too, with empty values, and in the order in which the
  // installer writes them.
  ExpectInstalledFrom({"DISK1", "DISK2", "DISK3", "DISK4", "DISK5", "DISK6", "DISK7"},
                      NewGatewayFiles("[RegInfo]\r\nEmail=\r\nCompany=Example Ltd\r\nContact=\r\nTel=\r\nFax=\r\n"));
  ExpectTheLauncherInTheMenu();
  ExpectTheHelp();
}

namespace {

// A medium of the test's own: a copy of a built one, to be added to.
std::string ScratchMedium(const std::string& from) {
  // One path for each test process, so test programs running at the same time do not meet. The
  // static is set once, and a later call empties and refills the same directory, so only one
  // scratch medium exists at a time.
  static const std::string path = (fs::temp_directory_path() / ("qelmedium." + std::to_string(::getpid()))).string();
  fs::remove_all(path);
  fs::create_directories(path);
  // The -a option keeps time stamps and modes, which the checks compare with the medium; the /.
  // copies the contents and not the directory itself.
  ChildProcess copy("/bin/cp", {"-a", from + "/.", path});
  EXPECT_EQ(copy.Wait(), 0);
  return path;
}

}  // namespace

class UnattendedSingle : public Unattended {
 protected:
  // The single-directory medium, with an old QEL3.INI of its own.
  UnattendedSingle() : Unattended(ScratchMedium(QEL_MEDIUM_SINGLE)) {
    const fs::path ini = fs::path(medium()) / "QEL3.INI";
    // The unnamed stream is closed at the end of the statement. That has to happen before the
    // stamp is set, since writing on close would change the time again.
    std::ofstream(ini) << "[Medium]\r\nFromTheMedium=1\r\n";
    testing_support::SetDosStamp(ini, kOldDate);
  }
  // The base still holds the path while this destructor runs, so the scratch medium can be removed
  // here.
  ~UnattendedSingle() override { fs::remove_all(medium()); }
};

TEST_F(UnattendedSingle, SetupInstallsFromOneDirectoryWithAnAnswerFileBesideIt) {
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\n");
  // Started in C:\, the answer file named relative to it.
  const ProgramRun run = Run("setup", {"D:\\", "/ANSWERS=ANSWERS.INI"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "Disk 1 of 1: 100% (installation 100%)")) << run.output;
  // QEL3.INI is among the gateway's own files, so the one on the medium with its [Medium] section
  // must not end up in the target.
  ExpectInstalledFrom({"."}, NewGatewayFiles("[RegInfo]\r\nEmail=\r\nCompany=\r\nContact=\r\nTel=\r\nFax=\r\n"));
}

namespace {

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // /proc also holds entries that are no processes; only names made of digits are process
    // numbers.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read. The line then stays empty, no closing
    // bracket is found, and the position wraps round to 0, which gives an empty rest that cannot
    // be parsed, so the entry is skipped.
    std::getline(stat, line);
    // pid (command) state ppid ...: the command may hold blanks and brackets.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    // Reading starts after the last closing bracket: from "42 (a) b) S 7 ..." it takes S as the
    // state and 7 as the parent, whatever the command is called.
    if (rest >> state >> parent && parent == pid) children.push_back(std::stoi(name));
  }
  return children;
}

// The size of a host file; -1 when there is none.
std::intmax_t SizeOf(const fs::path& path) {
  // The form with an error code does not throw, which matters because the copy creates and renames
  // files while this is asked.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? -1 : static_cast<std::intmax_t>(size);
}

}  // namespace

// Installations that never completed, over a medium with a large file on
// its second disk, so that a kill can meet the copy in the middle of it.
class UnattendedUnfinished : public Unattended {
 protected:
  // 100 << 20 is 104,857,600 bytes.
  static constexpr std::intmax_t kBig = 100 << 20;
  UnattendedUnfinished() : Unattended(ScratchMedium(QEL_MEDIUM)) {
    const fs::path big = fs::path(medium()) / "DISK2" / "BIG.DAT";
    // resize_file needs an existing file, so an empty one is created and closed first.
    std::ofstream(big).close();
    fs::resize_file(big, kBig);  // costs no disk on the medium; the copy writes it whole
  }
  ~UnattendedUnfinished() override { fs::remove_all(medium()); }

  // Runs setup with the answer file and kills it and the installer it
  // started (SIGKILL) while the copy is in the middle of BIG.DAT: no other
  // file of the medium comes near 20 MB. False when the run ended first.
  bool KilledInTheMiddle() const {
    ChildProcess setup(Program("setup"), {"/ANSWERS=C:\\ANSWERS.INI"},
                       {.workDir = medium() + "/DISK1", .mergeStderr = true});
    const fs::path target = tree.Host("TARGET/QEL3");
    // True from 20 MiB up to just below the full size. Both limits matter: a smaller file could be
    // another one, and a file of full size is no longer in the middle of its copy. An earlier,
    // whole BIG.DAT therefore never counts.
    const auto under = [&](const char* name) {
      const std::intmax_t size = SizeOf(target / name);
      return size >= (20 << 20) && size < kBig;
    };
    // At least a millisecond for each poll, so about a minute or more before it gives up.
    for (int polls = 0; polls < 60'000; ++polls) {
      // Looks at the temporary name and the final one, so the kill meets the copy under whichever
      // of them it is being written.
      if (under("QELCOPY.$$$") || under("BIG.DAT")) {
        // The installer is found as a child of setup, so it must be killed first: once setup has
        // died, its children get another parent and this search would miss them.
        for (const pid_t installer : ChildrenOf(setup.Pid())) ::kill(installer, SIGKILL);
        setup.Kill();
        return true;
      }
      // Does not wait: it returns 0 while setup still runs and the process number once it has
      // ended, which means that the copy finished unseen.
      if (::waitpid(setup.Pid(), nullptr, WNOHANG) == setup.Pid()) return false;
      ::usleep(1000);
    }
    return false;
  }
  // The same until a kill meets the copy, a few runs at most, each after
  // prepare, which undoes what the run before did.
  void KillInTheMiddle(const std::function<void()>& prepare) const {
    // Polling can miss the copy on a fast disk, so a run that got through is repeated. The
    // preparation comes before each attempt, the first included.
    for (int attempt = 0; attempt < 5; ++attempt) {
      prepare();
      if (KilledInTheMiddle()) return;
    }
    FAIL() << "no kill met the copy of BIG.DAT";
  }
  ProgramRun Setup() const { return Run("setup", {"/ANSWERS=C:\\ANSWERS.INI"}, medium() + "/DISK1"); }

  const std::vector<std::string> kDisks = {"DISK1", "DISK2", "DISK3", "DISK4", "DISK5", "DISK6", "DISK7"};
  // The keys stand in the installer's order, not in that of the answer files below, and the
  // unanswered ones are empty.
  const std::string kSite = "[RegInfo]\r\nEmail=it@example.com\r\nCompany=Example Ltd\r\nContact=\r\nTel=\r\nFax=\r\n";
};

TEST_F(UnattendedUnfinished, AKilledNewInstallationIsCompletedBySetupAgain) {
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\n[RegInfo]\r\nCompany=Example Ltd\r\nEmail=it@example.com\r\n");
  // A run that ended before it was killed leaves a complete installation, so each attempt removes
  // the target to start as a new one.
  KillInTheMiddle([&] { fs::remove_all(tree.Host("TARGET/QEL3")); });
  // The configuration is made before the files are copied, so it is there after the kill, although
  // the installation is not complete.
  ASSERT_TRUE(tree.Exists("TARGET/QEL3/QEL3.INI"));
  EXPECT_EQ(SizeOf(tree.Host("TARGET/QEL3/BIG.DAT")), -1);  // never under its name before it is whole

  const ProgramRun run = Setup();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The message is two lines long and is looked for as one text, so nothing may stand between
  // them.
  EXPECT_TRUE(
      Holds(run.output, "Installation: The installation in E:\\QEL3 was not completed.\nIt will be completed now."))
      << run.output;
  EXPECT_TRUE(Holds(run.output, "Installing into E:\\QEL3")) << run.output;
  ExpectInstalledFrom(kDisks, NewGatewayFiles(kSite));
  ExpectTheLauncherInTheMenu();
}

TEST_F(UnattendedUnfinished, AKilledUpdateLeavesNoFileCutShortForTheNextUpdate) {
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\n[RegInfo]\r\nCompany=Example Ltd\r\nEmail=it@example.com\r\n");
  // A complete installation first, so that the killed run is an update with whole files to lose.
  ASSERT_EQ(Setup().exitCode, 0);
  // Every installed file older than the medium's: the update copies them all.
  const auto age = [&] {
    // The configuration keeps its time, as it is not a copy of a file on the medium.
    for (const auto& [relative, path] : FilesBelow(tree.Host("TARGET/QEL3")))
      if (relative != "QEL3.INI") testing_support::SetDosStamp(path, kOldDate);
  };
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\nUpdateOnly=OK\r\n");
  // A killed or finished attempt has already given some files the medium's stamp; ageing them
  // again before each attempt makes BIG.DAT due for copying once more.
  KillInTheMiddle(age);
  // Full size and old stamp together show that the copy did not touch the old file before the new
  // one was whole.
  EXPECT_EQ(SizeOf(tree.Host("TARGET/QEL3/BIG.DAT")), kBig);  // the earlier copy, whole
  EXPECT_EQ(DosStampOf(tree.Host("TARGET/QEL3/BIG.DAT")), kOldDate);

  const ProgramRun run = Setup();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "Updating E:\\QEL3")) << run.output;
  // The site's details are those of the first installation; the update's answer file gives none
  // and must not empty them.
  ExpectInstalledFrom(kDisks, NewGatewayFiles(kSite));
}

TEST_F(Unattended, ACancelledNewInstallationIsCompletedBySetupAgain) {
  // The run of the wizard's installation, in this process, with the built medium.
  ScanParameters({"ZQX", "V30", "D:\\DISK1"});
  FindDiskLayout();
  installer_test::RecordingUi ui;
  ui.wizard = [] {
    // The same details as in the answer file below, so the completed installation is the same
    // whichever run stored them.
    StoreSiteContact({"Example Ltd", "", "", "", "it@example.com"});
    return ValidateDirectoryPage({"E:\\QEL3", false, ""}) && CheckTargetDrive();
  };
  {
    // The user confirms a cancel in the middle of the copy: after its tenth
    // host write, a move of bytes inside the kernel counted as one.
    static int writes;
    // The counter is static because the hooks below are plain function pointers and cannot capture
    // a local. It is set to 0 here, as a static keeps its value if the test is repeated in one
    // process.
    writes = 0;
    // The plus sign turns the lambda into the function pointer that the host call table takes.
    plat::ScopedHostCall cancel(&plat::HostCalls::write, +[](int fd, const void* buffer, std::size_t n) -> ssize_t {
      if (++writes == 10) CancelRequested = true;
      return plat::RealHost().write(fd, buffer, n);
    });
    // A copy may go through write or through a move inside the kernel, depending on the host. Both
    // hooks share one counter, so the cancel comes at the tenth call whatever the mixture.
    plat::ScopedHostCall cancelAtAMove(&plat::HostCalls::copy_file_range,
                                       +[](int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n,
                                           unsigned flags) -> ssize_t {
                                         // The call itself still goes through, so the cancel is
                                         // only a request that the copy finds later and not a
                                         // failed write.
                                         if (++writes == 10) CancelRequested = true;
                                         return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n,
                                                                                 flags);
                                       });
    // Checked inside the block, while the hooks are in place; they are gone before the next steps.
    ASSERT_EQ(RunInstallation(ui), RunEnd::kCopyCancelled);
  }
  CancelRequested = false;
  ASSERT_TRUE(tree.Exists("TARGET/QEL3/QEL3.INI"));
  // Shows that the cancel came before the end of the copy, so the next run has files left to
  // install.
  ASSERT_FALSE(tree.Exists("TARGET/QEL3/QELCMD.EXE"));  // on the fifth disk

  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\n[RegInfo]\r\nCompany=Example Ltd\r\nEmail=it@example.com\r\n");
  const ProgramRun run = Run("setup", {"/ANSWERS=C:\\ANSWERS.INI"}, QEL_MEDIUM "/DISK1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectInstalledFrom({"DISK1", "DISK2", "DISK3", "DISK4", "DISK5", "DISK6", "DISK7"},
                      NewGatewayFiles("[RegInfo]\r\nEmail=it@example.com\r\nCompany=Example Ltd\r\n"
                                      "Contact=\r\nTel=\r\nFax=\r\n"));
  ExpectTheLauncherInTheMenu();
}

TEST_F(Unattended, AnUpdateCopiesWhatIsNewerAndLeavesTheConfiguration) {
  const std::string configuration = "[Launch]\r\nWaitInt=5\r\n";
  // Files written now carry the present time. Only the sorter gets an old stamp below, so it alone
  // of these three is older than the medium.
  tree.Write("TARGET/QEL3/QEL3.INI", configuration);
  tree.Write("TARGET/QEL3/QELSORT.EXE", "an older sorter");
  testing_support::SetDosStamp(tree.Host("TARGET/QEL3/QELSORT.EXE"), kOldDate);
  tree.Write("TARGET/QEL3/README.TXT", "the site's notes, newer than the medium");
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\nUpdateOnly=ok\r\n");
  const ProgramRun run = Run("setup", {"/ANSWERS=C:\\ANSWERS.INI"}, QEL_MEDIUM "/DISK1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "Updating E:\\QEL3")) << run.output;
  EXPECT_TRUE(Holds(run.output, "Installation: The installation has now been completed!")) << run.output;
  EXPECT_EQ(tree.Read("TARGET/QEL3/QEL3.INI"), configuration);
  // Compared with the medium's own file, as the built program has no fixed text to expect.
  EXPECT_EQ(tree.Read("TARGET/QEL3/QELSORT.EXE"), ReadHostFile(QEL_MEDIUM "/DISK2/QELSORT.EXE"));
  EXPECT_EQ(tree.Read("TARGET/QEL3/README.TXT"), "the site's notes, newer than the medium");
  // A database missing from the old installation is made by the update as well.
  EXPECT_TRUE(tree.Exists("TARGET/QEL3/GATES/PRIV.DB"));
}

TEST_F(Unattended, AnUpgradeCarriesAVersionTwoInstallationOverIntoTheNewTree) {
  // The one group has a name that the upgrade replaces: the new GROUP.DB is expected with "
  // Default Group" and the other bytes of the record unchanged.
  const std::string groups = installer_test::GroupRecords({" No group"});
  const std::string mailboxes = installer_test::GroupRecords({"", "a mailbox"});
  // A small old installation with each kind of file that is treated in its own way: settings, a
  // list of systems, databases, address files and a waiting message. The Dir line points into the
  // old tree on purpose, in lower case.
  const std::map<std::string, std::string> old = {
      {"QEL.INI",
       "[Administrator]\r\nName=Admin\r\nPW=secret!\r\n[ccMail]\r\nGATENAME=ccmail.local\r\n"
       "Dir=e:\\qel22\\gates\\ccmail\r\n[RegInfo]\r\nCompany=Old Ltd\r\n"},
      {"SYSTEMS", "uucp1\r\nuucp2\r\n"},
      {"GATES/GROUP.DB", groups},
      {"GATES/PRIV.DB", mailboxes},
      {"GATES/PRIV.INT", std::string(256, 'i')},
      {"GATES/PRIV.QEL", std::string(256, 'q')},
      {"GATES/QEL.ADR", "addresses"},
      {"GATES/CCMAIL/DIR_SYNC.TXT", "directory synchronisation"},
      {"GATES/CCMAIL/PO.MAP", "post offices"},
      {"GATES/CCMAIL/IN/M0000001.MSG", "a message the old gate left"},
  };
  for (const auto& [file, bytes] : old) {
    tree.Write("TARGET/QEL22/" + file, bytes);
    // The old stamp makes it visible further down whether a carried-over file kept its time or got
    // that of the upgrade.
    testing_support::SetDosStamp(tree.Host("TARGET/QEL22/" + file), kOldDate);
  }
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\nUpgrade=1\r\nOldDir=e:\\qel22\r\n[RegInfo]\r\nCompany=New Ltd\r\n");
  const ProgramRun run = Run("setup", {"/ANSWERS=C:\\ANSWERS.INI"}, QEL_MEDIUM "/DISK1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Holds(run.output, "Installation: The installation has now been completed!")) << run.output;

  // The expected differences from the old tree: Dir points into the new directory, only uucp1 of
  // the two systems is taken, and Company comes from the answer file and not from the old
  // settings. QEL.ADR moves into MSMAIL. The message in CCMAIL\IN is not listed, so it must not be
  // carried over.
  ExpectInstalledFrom({"DISK1", "DISK2", "DISK3", "DISK4", "DISK5", "DISK6", "DISK7"},
                      {{"QEL3.INI",
                        "[Administrator]\r\nName=Admin\r\nPW=c2VjcmV0IQ\r\nFirstRun=ON\r\n\r\n"
                        "[ccMail]\r\nGATENAME=ccmail.local\r\nDir=E:\\QEL3\\GATES\\CCMAIL\r\n\r\n"
                        "[UUCP]\r\nSystems=uucp1\r\n\r\n"
                        "[RegInfo]\r\nEmail=\r\nCompany=New Ltd\r\nContact=\r\nTel=\r\nFax=\r\n"},
                       {"GATES/GROUP.DB", installer_test::GroupRecords({" Default Group"})},
                       {"GATES/PRIV.DB", mailboxes},
                       {"GATES/PRIV.INT", old.at("GATES/PRIV.INT")},
                       {"GATES/PRIV.QEL", old.at("GATES/PRIV.QEL")},
                       {"GATES/MSMAIL/QEL.ADR", "addresses"},
                       {"GATES/CCMAIL/DIR_SYNC.TXT", "directory synchronisation"},
                       {"GATES/CCMAIL/PO.MAP", "post offices"}});
  for (const char* copy : {"GATES/PRIV.DB", "GATES/MSMAIL/QEL.ADR", "GATES/CCMAIL/PO.MAP"})
    EXPECT_EQ(DosStampOf(tree.Host(std::string("TARGET/QEL3/") + copy)), kOldDate) << copy;
  // The ccMail directories are made in the new tree even though nothing is copied into them.
  for (const char* made : {"GATES/CCMAIL/IN", "GATES/CCMAIL/OUT"})
    EXPECT_TRUE(fs::is_directory(tree.Host(std::string("TARGET/QEL3/") + made))) << made;
  ExpectTheLauncherInTheMenu();
  // The old installation is only read.
  for (const auto& [file, bytes] : old) EXPECT_EQ(tree.Read("TARGET/QEL22/" + file), bytes) << file;
}

TEST_F(Unattended, ARefusedAnswerEndsItBeforeAnythingIsWritten) {
  // Three directories for the refusals: one with a 3.x installation, one with a 2.2x installation
  // and one with neither.
  tree.Write("TARGET/OLD30/QEL3.INI", "[Launch]\r\n");
  tree.Write("TARGET/OLD22/QEL.INI", "[Administrator]\r\n");
  tree.MakeDir("TARGET/EMPTY");
  struct Case {
    const char* answers;
    const char* message;
  } cases[] = {
      {"TargetDir=E:\\OLD30",
       "Already Installed: QEL 3.x is already installed in this directory.\nOnly the files from the CD will be "
       "copied to E:\\OLD30"},
      {"TargetDir=QEL3", "Error: Directory path is not correct!"},
      {"TargetDir=E:\\OLD22", "Error: You are not allowed to install QEL 3.1\nin the same directory as QEL v2.2x."},
      {"TargetDir=E:\\NEW\r\nUpgrade=1\r\nOldDir=E:\\EMPTY", "Error: E:\\EMPTY is not a QEL v2.2x directory."},
      {"TargetDir=E:\\NEW\r\nUpgrade=1\r\nOldDir=e:\\new\\",
       "Error: You are not allowed to install QEL Release 3\nin the same directory as QEL v2.2x."},
      {"TargetDir=E:\\NEW\r\nUpgrade=yes",
       "Error: C:\\ANSWERS.INI: [Wizard] Upgrade=YES is no answer; it takes 1 or 0."},
      {"TargetDir=E:\\NEW\r\nUpdateOnly=please",
       "Error: C:\\ANSWERS.INI: [Wizard] UpdateOnly=PLEASE is no answer; it takes OK."},
  };
  for (const Case& c : cases) {
    WriteAnswers(std::string("[Wizard]\r\n") + c.answers + "\r\n");
    const ProgramRun run = Installer("D:\\DISK1");
    // All refused answers share one status, so the message is what tells them apart.
    EXPECT_EQ(run.exitCode, 65) << c.answers << "\n" << run.output;
    EXPECT_TRUE(Holds(run.output, c.message)) << c.answers << "\n" << run.output;
    // The cases run one after another in the same tree without tidying up, so these checks also
    // make sure that each one starts from an untouched target.
    EXPECT_EQ(tree.Read("TARGET/OLD30/QEL3.INI"), "[Launch]\r\n");
    EXPECT_FALSE(tree.Exists("TARGET/NEW")) << c.answers;
    EXPECT_FALSE(tree.Exists("TARGET/QEL3")) << c.answers;
    EXPECT_FALSE(tree.Exists("TARGET/OLD30/QELSORT.EXE")) << c.answers;
  }
}

TEST_F(Unattended, AnAnswerFileThatMeansNothingIsRefusedAndOneWithAByteOrderMarkIsRead) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(21);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string bom = "\xEF\xBB\xBF";
  // The file with the NUL gives its length, 29, since a string made from the literal alone would
  // end before its first character. The count in the long path's message is the 3 characters of
  // the drive and root plus 300, so 303.
  struct Case {
    const char* what;
    std::string file;
    const char* message;  // after "Error: C:\ANSWERS.INI"; null: any
  } cases[] = {
      {"8 KB of random bytes", noise, nullptr},
      {"a header behind a NUL", std::string("\0[Wizard]\r\nTargetDir=E:\\NUL\r\n", 29),
       ": line 1 holds a NUL byte; an answer file is text."},
      {"a header that is no [Wizard]", "[Wiz ard\r\nTargetDir=E:\\QEL3\r\n[RegInfo]\r\nCompany=X\r\n",
       ": no [Wizard] section; this is no answer file."},
      {"an empty file", "", ": no [Wizard] section; this is no answer file."},
      {"a TargetDir longer than a path", "[Wizard]\r\nTargetDir=E:\\" + std::string(300, 'A') + "\r\n",
       ": [Wizard] TargetDir= holds 303 characters, more than a path can have: E:\\AAAAAAAA"},
      {"UTF-8 that ANSI cannot hold", bom + "[Wizard]\r\n[RegInfo]\r\nCompany=\xE6\x97\xA5\r\n",
       ": [RegInfo] Company= holds a character that the ANSI code page cannot hold."},
  };
  for (const Case& c : cases) {
    WriteAnswers(c.file);
    const ProgramRun run = Installer("D:\\DISK1");
    EXPECT_EQ(run.exitCode, 65) << c.what << "\n" << run.output;
    // Where no message is given, the run must still name the answer file, followed by a colon, but
    // may say anything after it.
    const std::string message = std::string("Error: C:\\ANSWERS.INI") + (c.message ? c.message : ": ");
    // A plain search and not Holds, because some messages go on after the part given here, as the
    // long path does.
    EXPECT_NE(run.output.find(message), std::string::npos) << c.what << "\n" << run.output;
    EXPECT_TRUE(fs::is_empty(tree.Host("TARGET"))) << c.what;
    EXPECT_FALSE(tree.Exists("QEL3")) << c.what;  // C:\QEL3, where a run without answers would go
  }

  // A directory that leaves no room for the gateway's paths below it: the
  // wizard's check, which names it.
  std::string nested = "E:";
  while (nested.size() + 9 <= 200) nested += "\\AAAAAAAA";
  // The path grows by 9 characters from the 2 of the drive for as long as it stays within 200: 22
  // times, to exactly 200. That is above the 191 allowed but well below the 303 refused earlier,
  // so another check has to catch it.
  WriteAnswers("[Wizard]\r\nTargetDir=" + nested + "\r\n");
  ProgramRun run = Installer("D:\\DISK1");
  EXPECT_EQ(run.exitCode, 65) << run.output;
  EXPECT_TRUE(Holds(run.output, "Error: Directory path is too long (191 characters at most): " + nested))
      << run.output;
  EXPECT_TRUE(fs::is_empty(tree.Host("TARGET")));

  // Editors write a byte order mark before UTF-8: skipped, and the text taken into ANSI.
  WriteAnswers(bom + "[Wizard]\r\nTargetDir=E:\\QEL3\r\n[RegInfo]\r\nCompany=Caf\xC3\xA9 Ltd\r\n");
  run = Installer("D:\\DISK1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The two UTF-8 bytes of the accented letter in the answer file become the one byte E9 in
  // QEL3.INI, and the byte order mark leaves no trace.
  ExpectInstalledFrom({"DISK1", "DISK2", "DISK3", "DISK4", "DISK5", "DISK6", "DISK7"},
                      NewGatewayFiles("[RegInfo]\r\nEmail=\r\nCompany=Caf\xE9 Ltd\r\nContact=\r\nTel=\r\nFax=\r\n"));
}

TEST_F(Unattended, WhatAnUnattendedRunCannotDoEndsItWithItsOwnStatus) {
  // A medium of one disk on C:, with its label and one file but nothing of disk 2, so the
  // installer has to ask for the next disk.
  tree.Write("DISKETTE/DISK.1", "label");
  tree.Write("DISKETTE/FIRST.DAT", "on disk 1");
  WriteAnswers("[Wizard]\r\nTargetDir=E:\\QEL3\r\n");
  // The statuses separate the causes: 69 for a disk nobody can insert, 66 for an answer file that
  // cannot be found, 64 for a start without setup's first argument. Error 2 names the missing
  // file, error 3 the missing directory.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> messages;
  } cases[] = {
      {"a disk to insert",
       {"ZQX", "V30", "C:\\DISKETTE", "/ANSWERS=C:\\ANSWERS.INI"},
       69,
       {"Insert Disk: Insert QEL Disk 2 in drive: C:\\DISKETTE (nobody can insert a disk in an unattended run)",
        "Error: Cancel Installation?"}},
      {"no answer file", {"ZQX", "V30", "D:\\DISK1", "/ANSWERS=C:\\NONE.INI"}, 66,
       {"I/O error #2: C:\\NONE.INI could not be found!"}},
      {"an answer file in no directory", {"ZQX", "V30", "D:\\DISK1", "/ANSWERS=C:\\NODIR\\A.INI"}, 66,
       {"I/O error #3: C:\\NODIR could not be found!"}},
      {"not started by setup", {"V30", "D:\\DISK1", "/ANSWERS=C:\\ANSWERS.INI"}, 64,
       {"Wrong File: You need to run SETUP.EXE"}},
      {"not started by setup, with the wizard", {"V30", "D:\\DISK1"}, 64, {"Wrong File: You need to run SETUP.EXE"}},
  };
  for (const Case& c : cases) {
    // Calls Run directly, as the arguments themselves are what differs between the cases.
    const ProgramRun run = Run("instl32", c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
    for (const std::string& message : c.messages)
      EXPECT_TRUE(Holds(run.output, message)) << c.what << "\n" << run.output;
  }
  EXPECT_EQ(tree.Read("TARGET/QEL3/FIRST.DAT"), "on disk 1");  // disk 1 was copied before the prompt
}

TEST_F(Unattended, SetupHandsOnAMissingAnswerFileByItsFullPath) {
  // No such file is written anywhere. The relative name belongs to the directory setup was started
  // in, so the message must show it below D:\DISK1.
  const ProgramRun run = Run("setup", {"/ANSWERS=MISSING.INI"}, QEL_MEDIUM "/DISK1");
  EXPECT_EQ(run.exitCode, 66) << run.output;
  EXPECT_TRUE(Holds(run.output, "I/O error #2: D:\\DISK1\\MISSING.INI could not be found!")) << run.output;
}

TEST(Instl32, HelpTellsTheAnswerFileAndTheExitStatuses) {
  ChildProcess help(Program("instl32"), {"--help"});
  const std::string usage = help.ReadAll();
  // The usage line must be the first thing printed, so it is matched at position 0.
  EXPECT_EQ(usage.rfind("Usage: instl32 ZQX V30 MEDIUM [/ANSWERS=FILE]\n", 0), 0u);
  // Two blanks before and one after keep a status from being found inside another number.
  for (const char* status : {"  65 ", "  66 ", "  69 "}) EXPECT_NE(usage.find(status), std::string::npos) << status;
  EXPECT_EQ(help.Wait(), 0);

  ChildProcess setupHelp(Program("setup"), {"--help"});
  EXPECT_NE(setupHelp.ReadAll().find("/ANSWERS=FILE"), std::string::npos);
  EXPECT_EQ(setupHelp.Wait(), 0);
}

TEST(Instl32, ShowsItsWindowsOnARealDesktop) {
  const testing_support::XDisplay desktop;
  // Without an X server and window manager there is nothing to test, so the test is skipped and
  // does not fail.
  if (!desktop.Available()) GTEST_SKIP() << "no Xvfb or openbox";
  const DosTree tree("D=" QEL_MEDIUM ":ro");
  // Both are set before the installer starts, since a child takes over the environment as it is at
  // that moment.
  ScopedEnv display("DISPLAY", desktop.Name().c_str()), xcb("QT_QPA_PLATFORM", "xcb");
  // The main window with its backdrop, and the wizard over it.
  ChildProcess installer(Program("instl32"), {"ZQX", "V30", "D:\\DISK1"}, {.workDir = tree.root(), .mergeStderr = true});
  const bool shown = desktop.SaveScreenWhenShown("Installation Wizard", "instl32_desktop");
  // The wizard waits for a user who never comes, so the installer is killed first; only then does
  // reading its output come to an end.
  installer.Kill();
  EXPECT_TRUE(shown) << installer.ReadAll();
}
