// Windows programs started through Wine, with a stand-in for Wine that tells
// how it was run (fake_wine): what the layer hands Wine, the prefix it makes
// once under the test's own XDG data home, the drive letters and the links
// that make the prefix follow the drive map, and the starts that cannot be
// made. Real Wine running the Windows stand-in module is in
// wine_program_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/drive_map.h"
#include "platform/file_services.h"
#include "platform/message_pump.h"
#include "platform/process.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/wine_sandbox.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WineSandbox;
using Words = std::vector<std::string>;

// A Windows executable as far as the layer can tell: it begins with "MZ".
constexpr std::string_view kWindowsProgram("MZ\x90\0\x03\0\0\0", 8);

// One run of the stand-in Wine.
struct WineRun {
  // The members follow the order of the fields in a log line, and Runs fills them by position.
  std::string name;  // wine or wineserver
  std::string workDir;
  std::string prefix;  // WINEPREFIX
  std::string lcAll, lcCtype, debug, dllOverrides;
  Words arguments;
};

class WineStart : public ProcessTest {
 protected:
  WineStart() {
    fs::create_directories(tree.Host("HOSTBIN"));
    // Both names lead to the same executable, and the first field of a log line tells the runs
    // apart.
    for (const char* name : {"wine", "wineserver"}) fs::create_symlink(QEL_FAKE_WINE, tree.Host("HOSTBIN/") + name);
  }

  // Each line of the log is one run, its fields separated by NUL. A log that does not exist yet
  // gives an empty list.
  std::vector<WineRun> Runs() const {
    std::vector<WineRun> runs;
    std::ifstream in(log_, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      Words fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\0');) fields.push_back(field);
      // getline yields nothing after a final separator, so an empty last field would be lost: a
      // line ending in "f\", NUL has one more field, the empty argument. It is added here.
      if (!line.empty() && line.back() == '\0') fields.emplace_back();
      // Seven fields come before the arguments. Padding a shorter line keeps the indexes and the
      // iterator below within the vector.
      fields.resize(std::max<std::size_t>(fields.size(), 7));
      runs.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                      Words(fields.begin() + 7, fields.end())});
    }
    return runs;
  }
  // The runs of wine that started a program (not wineboot), waiting up to
  // 30 seconds until there are count of them.
  std::vector<WineRun> ProgramRuns(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      std::vector<WineRun> programs;
      for (const WineRun& run : Runs())
        if (run.name == "wine" && (run.arguments.empty() || run.arguments.front() != "wineboot"))
          programs.push_back(run);
      // May return more than count, or fewer once the time is up, so callers check the size
      // themselves. A count of 0 returns at once with what is there.
      if (programs.size() >= count || std::chrono::steady_clock::now() > deadline) return programs;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Looks at the log once without waiting, and counts failed attempts too, since the run is logged
  // whatever its exit status.
  std::size_t Boots() const {
    const std::vector<WineRun> runs = Runs();
    return static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), [](const WineRun& run) {
      return run.name == "wine" && run.arguments == Words{"wineboot", "--init"};
    }));
  }
  // The target of a drive letter's link in the prefix, "" when it has none.
  static std::string Letter(const std::string& prefix, char letter) {
    // The link is read as stored and not resolved, so a relative target such as ../drive_c can be
    // compared. The error code turns a missing link into an empty string instead of an exception.
    std::error_code ec;
    const fs::path target = fs::read_symlink(prefix + "/dosdevices/" + letter + ":", ec);
    return ec ? std::string() : target.string();
  }
  // The letters the prefix has, as "c:" and so on.
  static Words Letters(const std::string& prefix) {
    Words letters;
    // Names of two characters are the drive letters; longer ones in that directory are passed
    // over. The sort is needed because a directory is listed in no fixed order.
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix + "/dosdevices"))
      if (entry.path().filename().string().size() == 2) letters.push_back(entry.path().filename().string());
    std::sort(letters.begin(), letters.end());
    return letters;
  }
  // Changes the drive map of this process and of the programs it starts.
  void MapDrives(const std::string& drives) {
    // The old setting must end before the new one begins. Assigning directly would build the new
    // ScopedEnv first and then destroy the old one, which would put the earlier value back over
    // the new map.
    drives_.reset();
    drives_ = std::make_unique<ScopedEnv>("QEL_DRIVES", drives.c_str());
    // This process keeps its map in memory and has to be told; programs started later read the
    // variable.
    plat::ReloadDriveMap();
  }

  WineSandbox sandbox;
  // Must stand before logEnv_, which takes its text: members are initialised in the order they are
  // declared.
  std::string log_ = tree.Host("wine.log");
  ScopedEnv logEnv_{"QEL_FAKE_WINE_LOG", log_.c_str()};
  ScopedEnv wine_{"QEL_WINE", tree.Host("HOSTBIN/wine").c_str()};
  ScopedEnv bootExit_{"QEL_FAKE_WINE_BOOT_EXIT", nullptr};
  ScopedEnv exit_{"QEL_FAKE_WINE_EXIT", nullptr};
  ScopedEnv debug_{"WINEDEBUG", nullptr};
  ScopedEnv overrides_{"WINEDLLOVERRIDES", nullptr};
  std::unique_ptr<ScopedEnv> drives_;
};

TEST_F(WineStart, AWindowsProgramGoesToWineWithItsArgumentsInTheWorkingDirectoryAskedFor) {
  tree.Write("SUB/PROG.EXE", kWindowsProgram);  // no execute bits: Wine needs none
  // PROG is given without path or extension and is found in the working directory asked for,
  // C:\SUB.
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", R"(PROG a "b c" "d\"e" f\ "")", R"(C:\SUB)"), 0);
  // ShellExecute reports success with a value above 32 and WinExec with one above 31; smaller
  // values are error codes.
  EXPECT_GT(plat::ShellExecute(plat::Win32(), R"(C:\SUB\PROG.EXE)", "p \xE9", R"(C:\)", plat::SW_SHOW), 32);
  EXPECT_GT(plat::WinExec(R"(SUB\PROG.EXE w)", plat::SW_SHOW), 31);
  std::vector<WineRun> runs = ProgramRuns(3);
  ASSERT_EQ(runs.size(), 3u);
  // The three programs run at the same time and may log in any order. Their first argument is the
  // same path, so the second one sorts them: a, p, w.
  std::sort(runs.begin(), runs.end(), [](const WineRun& a, const WineRun& b) { return a.arguments < b.arguments; });
  const std::string program = tree.Host("SUB/PROG.EXE");
  // The escaped quote stays inside its word, the backslash before a blank is kept, and the empty
  // pair of quotes is an argument of its own.
  EXPECT_EQ(runs[0].arguments, (Words{program, "a", "b c", "d\"e", "f\\", ""}));
  EXPECT_EQ(runs[0].workDir, tree.Host("SUB"));
  EXPECT_EQ(runs[1].arguments, (Words{program, "p", "\xC3\xA9"}));  // code page 1252 to UTF-8
  EXPECT_EQ(runs[1].workDir, tree.root());
  EXPECT_EQ(runs[2].arguments, (Words{program, "w"}));
  ASSERT_EQ(sandbox.Prefixes().size(), 1u);
  const std::string prefix = sandbox.Prefixes().front();
  EXPECT_EQ(fs::path(prefix).parent_path(), fs::path(sandbox.dataHome()) / "qel/wine");
  // The prefix's directory name is 16 characters long, and the three starts share it because they
  // share a drive map.
  EXPECT_EQ(fs::path(prefix).filename().string().size(), 16u);
  for (const WineRun& run : runs) {
    EXPECT_EQ(run.prefix, prefix);
    // With neither variable set by the caller, the layer supplies these two values itself.
    EXPECT_EQ(run.debug, "-all");
    EXPECT_EQ(run.dllOverrides, "winemenubuilder.exe=d");
  }
  EXPECT_EQ(Boots(), 1u);
}

TEST_F(WineStart, AWaitedForWindowsProgramGivesItsExitStatusAlsoFromABatchFile) {
  InstallRecorder("REC.EXE");
  tree.Write("PROG.EXE", kWindowsProgram);
  tree.Write("RUN.BAT", "PROG %1\r\nREC after\r\n");
  const ScopedEnv status("QEL_FAKE_WINE_EXIT", "7");
  int exitCode = -1;
  ASSERT_EQ(plat::RunAndWait(plat::Dos(), "PROG", "x", exitCode), 0);
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(RunBatch("RUN.BAT y"), 0);  // the batch file's last command is the recorder
  const std::vector<WineRun> runs = ProgramRuns(2);
  ASSERT_EQ(runs.size(), 2u);
  // The first program was waited for before the batch file ran, so the order in the log is
  // certain.
  EXPECT_EQ(runs[0].arguments, (Words{tree.Host("PROG.EXE"), "x"}));
  EXPECT_EQ(runs[1].arguments, (Words{tree.Host("PROG.EXE"), "y"}));
  EXPECT_EQ(RecordedArguments(), std::vector<Words>{{"after"}});
}

TEST_F(WineStart, ThePrefixIsMadeOnceWhenProgramsStartAtOnce) {
  tree.Write("PROG.EXE", kWindowsProgram);
  // Half a second for making the prefix lets the other starts arrive while the first is still at
  // it.
  const ScopedEnv slowBoot("QEL_FAKE_WINE_BOOT_MS", "500");
  const std::string qelcmd = std::string(std::getenv("QEL_BIN")) + "/qelcmd";
  std::vector<std::unique_ptr<ChildProcess>> starts;
  // Four separate processes, so the starts must agree through the file system; a lock in memory
  // would not be seen by the others.
  for (int i = 0; i < 4; ++i)
    starts.push_back(std::make_unique<ChildProcess>(qelcmd, Words{"/C", "PROG.EXE", std::to_string(i)},
                                                    testing_support::ChildOptions{tree.root(), true}));
  for (auto& start : starts) EXPECT_EQ(start->Wait(), 0) << start->ReadAll();
  EXPECT_EQ(Boots(), 1u);
  const std::vector<WineRun> runs = ProgramRuns(4);
  ASSERT_EQ(runs.size(), 4u);
  for (const WineRun& run : runs) EXPECT_EQ(run.prefix, runs.front().prefix);
  EXPECT_EQ(sandbox.Prefixes(), Words{runs.front().prefix});
  // No half-made prefix may be left under the side name once the starts are over.
  EXPECT_FALSE(fs::exists(runs.front().prefix + ".new"));
  std::ostringstream drives;
  drives << std::ifstream(runs.front().prefix + "/DRIVES").rdbuf();
  // The prefix notes the map it was made for, one drive to a line, with Z: for the host's root
  // although the map did not name it.
  EXPECT_EQ(drives.str(), "C=" + tree.root() + "\nZ=/\n");
}

// A handler that runs nested in the wait for a new prefix and starts a
// Windows program itself neither makes a second prefix nor waits for ever.
TEST_F(WineStart, AStartNestedInTheWaitForTheNewPrefixFinishesIt) {
  tree.Write("PROG.EXE", kWindowsProgram);
  const ScopedEnv slowBoot("QEL_FAKE_WINE_BOOT_MS", "300");
  struct NestingPump : plat::MessagePump {
    bool DispatchOne() override { return false; }
    void DispatchAll() override {}
    void WaitForMessage(std::uint32_t maxMs) override {
      if (!nested) {
        // Set before the nested start, which may itself wait through this pump; set afterwards, it
        // would start another program at each level.
        nested = true;
        nestedResult = plat::CreateProcess(plat::Dos(), "", "PROG.EXE nested", "");
      }
      // Sleeping for the time allowed keeps the layer's wait from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
    }
    bool nested = false;
    int nestedResult = -1;
  } pump;
  plat::SetPump(&pump);
  const int result = plat::CreateProcess(plat::Dos(), "", "PROG.EXE outer", "");
  // The pump is a local object, so the layer must let go of it before the test returns.
  plat::SetPump(nullptr);
  EXPECT_EQ(result, 0);
  // Shows that the outer start really waited through the pump; otherwise the checks below would
  // prove nothing about nesting.
  EXPECT_TRUE(pump.nested);
  EXPECT_EQ(pump.nestedResult, 0);
  EXPECT_EQ(Boots(), 1u);
  EXPECT_EQ(ProgramRuns(2).size(), 2u);
}

TEST_F(WineStart, ThePrefixsDriveLettersAreTheMapsAndComeBackWhenChanged) {
  fs::create_directories(tree.Host("d d"));
  // A: is a drive that is not ready and has no directory behind it, so it gets no letter in the
  // prefix below.
  MapDrives("C=" + tree.root() + ";D=" + tree.Host("d d") + ":ro;A=:notready;Q=" + tree.Host("HOSTBIN"));
  tree.Write("PROG.EXE", kWindowsProgram);
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  ASSERT_EQ(sandbox.Prefixes().size(), 1u);
  const std::string prefix = sandbox.Prefixes().front();
  EXPECT_EQ(Letters(prefix), (Words{"c:", "d:", "q:", "z:"}));
  EXPECT_EQ(Letter(prefix, 'c'), tree.root());
  EXPECT_EQ(Letter(prefix, 'd'), tree.Host("d d"));
  EXPECT_EQ(Letter(prefix, 'z'), "/");

  // Wine's own letters, and ones changed behind the layer's back.
  fs::create_symlink("/media", prefix + "/dosdevices/e:");
  // Three kinds of damage at once: a letter too many, one that points elsewhere and one that is
  // gone. The next start has to mend them in the same prefix.
  fs::remove(prefix + "/dosdevices/d:");
  fs::create_symlink("/elsewhere", prefix + "/dosdevices/d:");
  fs::remove(prefix + "/dosdevices/c:");
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  EXPECT_EQ(Letters(prefix), (Words{"c:", "d:", "q:", "z:"}));
  EXPECT_EQ(Letter(prefix, 'c'), tree.root());
  EXPECT_EQ(Letter(prefix, 'd'), tree.Host("d d"));

  // Another map is another prefix; one that names Z: moves z:.
  MapDrives("C=" + tree.root() + ";Z=" + tree.Host("d d"));
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  ASSERT_EQ(sandbox.Prefixes().size(), 2u);
  const Words prefixes = sandbox.Prefixes();
  // The list's order is not relied on: whichever of the two is not the first prefix is the new
  // one.
  const std::string other = prefixes.front() == prefix ? prefixes.back() : prefixes.front();
  EXPECT_EQ(Letters(other), (Words{"c:", "z:"}));
  EXPECT_EQ(Letter(other, 'z'), tree.Host("d d"));
  // One for each map. The start that mended the letters did not make its prefix again.
  EXPECT_EQ(Boots(), 2u);
}

TEST_F(WineStart, WinesWindowsTreeIsLinkedIntoTheMapsCAndTheSitesOwnFilesStay) {
  tree.Write("WINDOWS/INSTL32.EXE", "the site's installer");
  tree.Write("WINDOWS/WIN.INI", "[site]\r\n");
  fs::create_symlink("/nonexistent/system32", tree.Host("WINDOWS/system32"));  // left by a prefix now gone
  tree.Write("PROG.EXE", kWindowsProgram);
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  const std::string wineC = sandbox.Prefixes().front() + "/drive_c";
  // The layer finds the file in capitals through the link, although the link and Wine's directory
  // are named in small letters.
  EXPECT_TRUE(plat::Win32().Exists(R"(C:\WINDOWS\SYSTEM32\KERNEL32.DLL)"));
  EXPECT_EQ(fs::read_symlink(tree.Host("WINDOWS/system32")), wineC + "/windows/system32");
  EXPECT_EQ(fs::read_symlink(tree.Host("users")), wineC + "/users");
  EXPECT_EQ(tree.Read("WINDOWS/INSTL32.EXE"), "the site's installer");
  EXPECT_FALSE(fs::is_symlink(tree.Host("WINDOWS/WIN.INI")));
  EXPECT_EQ(tree.Read("WINDOWS/WIN.INI"), "[site]\r\n");
  // Allows a plain file under this name, which is how the site's WIN.INI looks on a file system
  // that ignores case; what must not appear is a link.
  EXPECT_FALSE(fs::exists(tree.Host("WINDOWS/win.ini")) && fs::is_symlink(tree.Host("WINDOWS/win.ini")));
  EXPECT_FALSE(fs::exists(tree.Host("windows")));  // the layer's C:\WINDOWS, not a second one
}

TEST_F(WineStart, WithoutCTheSitesTreeIsLeftAloneAndWithAReadOnlyCTheStartFails) {
  tree.Write("E/PROG.EXE", kWindowsProgram);
  MapDrives("E=" + tree.Host("E"));
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", R"(E:\PROG)", R"(E:\)"), 0);
  const std::string prefix = sandbox.Prefixes().front();
  // With no C: in the map the letter keeps Wine's own relative target inside the prefix.
  EXPECT_EQ(Letter(prefix, 'c'), "../drive_c");
  EXPECT_EQ(Letter(prefix, 'e'), tree.Host("E"));
  // One entry, the program itself: nothing was linked into the drive.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.Host("E")), fs::directory_iterator()), 1);
  // A write-protected C: gets no links, so Wine would find no Windows tree there.
  tree.MakeDir("C");
  MapDrives("C=" + tree.Host("C") + ":ro;E=" + tree.Host("E"));
  // 5 is the DOS code for access denied. The program lies on E:, so it is the state of C: alone
  // that stops the start.
  EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", R"(E:\PROG)", ""), 5);
  EXPECT_TRUE(fs::is_empty(tree.Host("C")));
}

TEST_F(WineStart, WithoutWineAWindowsProgramCannotStartAsAMissingProgram) {
  tree.Write("PROG.EXE", kWindowsProgram);
  tree.MakeDir("EMPTY");
  // The row that succeeds must stay last: the rows share one sandbox, and the earlier ones expect
  // it to hold no prefix.
  struct Case {
    const char* what;
    const char* wine;  // QEL_WINE
    std::string path;  // PATH
    int result;
  } cases[] = {
      {"QEL_WINE naming nothing", "/nonexistent/wine", "/usr/bin:/bin", 2},
      {"no wine on PATH", nullptr, tree.Host("EMPTY"), 2},
      {"QEL_WINE naming a program on PATH", "wine", tree.Host("HOSTBIN"), 0},
  };
  for (const Case& c : cases) {
    const ScopedEnv wine("QEL_WINE", c.wine), path("PATH", c.path.c_str());
    EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG x", ""), c.result) << c.what;
    // CreateProcess gives 0 for success where WinExec gives 33; the error code 2, file not found,
    // is the same in both.
    EXPECT_EQ(plat::WinExec("PROG x", plat::SW_SHOW), c.result == 0 ? 33 : c.result) << c.what;
    EXPECT_EQ(sandbox.Prefixes().size(), c.result == 0 ? 1u : 0u) << c.what;
  }
}

TEST_F(WineStart, AWinebootThatFailsLeavesNoPrefixAndTheNextStartMakesIt) {
  tree.Write("PROG.EXE", kWindowsProgram);
  {
    const ScopedEnv fail("QEL_FAKE_WINE_BOOT_EXIT", "1");
    EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 5);
  }
  EXPECT_TRUE(sandbox.Prefixes().empty());
  // A count of 0 asks for no waiting: the start has already failed, so a program run would be an
  // error at once.
  EXPECT_TRUE(ProgramRuns(0).empty());
  // Lock files may stay behind, but no finished or half-made prefix.
  for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.dataHome() + "/qel/wine"))
    EXPECT_EQ(entry.path().extension(), ".lock") << entry.path();
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  EXPECT_EQ(sandbox.Prefixes().size(), 1u);
  // The failed attempt and the one that worked.
  EXPECT_EQ(Boots(), 2u);
}

TEST_F(WineStart, WineIsGivenAUtf8CharacterTypeAndKeepsTheCallersWineSettings) {
  tree.Write("PROG.EXE", kWindowsProgram);
  // The rows follow the rule that LC_ALL outranks LC_CTYPE, which outranks LANG. The variable that
  // decides is replaced when it is not UTF-8: POSIX in LC_ALL becomes C.UTF-8 there, while LANG=C
  // is outranked by setting LC_CTYPE. A UTF-8 setting passes unchanged.
  struct Case {
    const char *lcAll, *lcCtype, *lang, *debug;
    const char *wantAll, *wantCtype, *wantDebug;
  } cases[] = {
      {nullptr, nullptr, "C", nullptr, "", "C.UTF-8", "-all"},
      {"POSIX", nullptr, "de_DE.UTF-8", nullptr, "C.UTF-8", "", "-all"},
      {nullptr, nullptr, "de_DE.UTF-8", "+file", "", "", "+file"},
      {nullptr, "en_US.utf8", "C", nullptr, "", "en_US.utf8", "-all"},
  };
  for (const Case& c : cases) {
    // The settings last for one round, and a started program keeps the copy of the environment it
    // was given.
    const ScopedEnv all("LC_ALL", c.lcAll), ctype("LC_CTYPE", c.lcCtype), lang("LANG", c.lang),
        debug("WINEDEBUG", c.debug), overrides("WINEDLLOVERRIDES", "ole32=n");
    ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG", ""), 0);
  }
  const std::vector<WineRun> runs = ProgramRuns(std::size(cases));
  ASSERT_EQ(runs.size(), std::size(cases));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].lcAll, cases[i].wantAll) << i;
    EXPECT_EQ(runs[i].lcCtype, cases[i].wantCtype) << i;
    EXPECT_EQ(runs[i].debug, cases[i].wantDebug) << i;
    // A value from the caller replaces the layer's own override and is not joined to it.
    EXPECT_EQ(runs[i].dllOverrides, "ole32=n") << i;
  }
}

}  // namespace
}  // namespace process_testing
