// The setup starter as a user runs it: the built program, started from a
// medium that holds a stand-in installer (a script that records how it was
// started), judged by what lands in the Windows directory and by how the
// stand-in was started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/time_helpers.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x_display.h"

using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::ScopedEnv;

namespace {

const std::uint32_t kMediumDate = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
const std::uint32_t kOlderDate = plat::PackDosTime({1996, 5, 2, 8, 30, 0});

std::string SetupProgram() { return std::string(std::getenv("QEL_BIN")) + "/setup"; }

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error
};

// How the stand-in installer was started.
struct Start {
  std::string workDir;
  std::vector<std::string> arguments;
};

class SetupRun : public ::testing::Test {
 protected:
  // D: is the medium, the host directory MEDIUM; C: holds the Windows directory.
  SetupRun() : tree("D=%ROOT%/MEDIUM") {}

  // A stand-in installer at a host path below the medium, dated as a medium would date it.
  std::string PutInstaller(const std::string& relative) {
    const std::string log = tree.Host("started.log");
    const std::string script = "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " + log +
                               ".tmp && mv " + log + ".tmp " + log + "\n";
    tree.Write("MEDIUM/" + relative, script);
    ShortString dos;
    EXPECT_TRUE(plat::Win32().DosPathOfHost(tree.Host("MEDIUM/" + relative), dos));
    SetFileDate(dos, kMediumDate);
    return script;
  }

  // Runs setup in a host directory of the tree, unattended.
  ProgramRun Run(const std::string& dir, const std::vector<std::string>& arguments) const {
    ChildProcess program(SetupProgram(), arguments, {.workDir = tree.Host(dir), .mergeStderr = true});
    const std::string output = program.ReadAll();
    return {program.Wait(), output};
  }

  // The stand-in's record; setup does not wait for the start, so neither can the test.
  std::optional<Start> AwaitStart() const {
    const std::string log = tree.Host("started.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(log);
    Start start;
    if (!std::getline(in, start.workDir)) return std::nullopt;
    for (std::string line; std::getline(in, line);) start.arguments.push_back(line);
    std::filesystem::remove(log);
    return start;
  }

  DosTree tree;
  ScopedEnv unattended{"QEL_UNATTENDED", "1"};
  ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

}  // namespace

TEST_F(SetupRun, CopiesTheInstallerIntoWindowsAndStartsItWithTheToken) {
  struct Case {
    const char* what;
    const char* installer;  // below the medium
    const char* dir;        // where setup is started, below the tree
    std::vector<std::string> arguments;
    const char* source;     // the source directory handed on
  } cases[] = {
      {"from the medium's directory", "disk1/instl32.exe", "MEDIUM/disk1", {}, "D:\\DISK1"},
      {"from the root of the drive", "INSTL32.EXE", "MEDIUM", {}, "D:"},
      {"a parameter with a trailing backslash", "DISK1/INSTL32.EXE", "", {"d:\\disk1\\"}, "D:\\DISK1"},
      {"the last of two; others have no effect",
       "DISK1/INSTL32.EXE",
       "",
       {"d:\\other", "/Q", "-platform", "xcb", "d:\\disk1"},
       "D:\\DISK1"},
      {"a path with blanks loses them", "MYDISK/INSTL32.EXE", "", {"D:\\My Disk"}, "D:\\MYDISK"},
      {"a quote in the path adds no parameter", "A\"B/INSTL32.EXE", "", {"d:\\a\"b"}, "D:\\A\"B"},
  };
  for (const Case& c : cases) {
    // An older, read-only copy of an earlier run is in the way.
    tree.Write("WINDOWS/INSTL32.EXE", "old copy");
    SetFileDate("C:\\WINDOWS\\INSTL32.EXE", kOlderDate);
    ASSERT_EQ(plat::Win32().SetAttributes("C:\\WINDOWS\\INSTL32.EXE", plat::kAttrReadOnly), 0);
    const std::string installer = PutInstaller(c.installer);

    const ProgramRun run = Run(c.dir, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
    const std::optional<Start> start = AwaitStart();
    ASSERT_TRUE(start.has_value()) << c.what << "\n" << run.output;
    EXPECT_EQ(start->workDir, tree.Host("WINDOWS")) << c.what;
    EXPECT_EQ(start->arguments, (std::vector<std::string>{"ZQX", "V30", c.source})) << c.what;
    EXPECT_EQ(tree.Read("WINDOWS/INSTL32.EXE"), installer) << c.what;
    EXPECT_EQ(GetFileDate("C:\\WINDOWS\\INSTL32.EXE"), static_cast<std::int32_t>(kMediumDate)) << c.what;
    std::uint8_t attributes = 0xFF;
    EXPECT_EQ(plat::Win32().GetAttributes("C:\\WINDOWS\\INSTL32.EXE", attributes), 0);
    EXPECT_EQ(attributes & plat::kAttrReadOnly, 0) << c.what;
    std::filesystem::remove_all(tree.Host("MEDIUM"));
  }
}

TEST_F(SetupRun, RunsWhereNoDesktopCanBeReached) {
  ScopedEnv noPlatform("QT_QPA_PLATFORM", nullptr), noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
  PutInstaller("DISK1/INSTL32.EXE");
  const ProgramRun run = Run("MEDIUM/DISK1", {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::optional<Start> start = AwaitStart();
  ASSERT_TRUE(start.has_value()) << run.output;
  EXPECT_EQ(start->arguments, (std::vector<std::string>{"ZQX", "V30", "D:\\DISK1"}));
}

TEST_F(SetupRun, AnInstallerThatIsNotThereIsReportedAndNothingStarts) {
  // What a script reads is the box alone, also where the session has no
  // runtime directory, of which Qt would say a word at its start.
  ScopedEnv noRuntimeDirectory("XDG_RUNTIME_DIR", nullptr);
  struct Case {
    const char* what;
    const char* installer;  // below the medium; empty: none
    const char* dir;
    const char* box;   // the caption says 2 whatever the code
    int exitCode;      // the code of the search
  } cases[] = {
      {"no installer on the medium", "", "MEDIUM/DISK1",
       "I/O error #2: D:\\DISK1\\INSTL32.EXE could not be found!", 2},
      {"the installer in a directory with blanks", "MY DISK/INSTL32.EXE", "MEDIUM/MY DISK",
       "I/O error #2: D:\\MYDISK\\INSTL32.EXE could not be found!", 3},
  };
  for (const Case& c : cases) {
    tree.MakeDir(std::string("MEDIUM/") + (*c.installer != '\0' ? "MY DISK" : "DISK1"));
    if (*c.installer != '\0') PutInstaller(c.installer);
    const ProgramRun run = Run(c.dir, {});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.output, std::string(c.box) + "\n") << c.what;
    EXPECT_FALSE(tree.Exists("WINDOWS/INSTL32.EXE")) << c.what;
    EXPECT_FALSE(tree.Exists("started.log")) << c.what;
  }
}

TEST_F(SetupRun, AStartThatFailsIsReported) {
  // The copy cannot be made (a folder has the installer's name) and no
  // earlier copy can serve.
  PutInstaller("DISK1/INSTL32.EXE");
  tree.MakeDir("WINDOWS/INSTL32.EXE");
  const ProgramRun run = Run("MEDIUM/DISK1", {});
  EXPECT_EQ(run.exitCode, 2) << run.output;  // the file found there is no program
  EXPECT_NE(run.output.find("I/O error #2: C:\\WINDOWS\\INSTL32.EXE could not be started!\n"), std::string::npos)
      << run.output;
}

TEST_F(SetupRun, WithAnAnswerFileWaitsForTheInstallerAndEndsWithItsStatus) {
  struct Case {
    const char* what;
    const char* dir;  // where setup is started, below the tree
    const char* answers;
    const char* forwarded;
  } cases[] = {
      {"relative to where setup starts, blanks kept", "MY ANSWERS", "/answers=Site One.ini",
       "/ANSWERS=C:\\MY ANSWERS\\Site One.ini"},
      {"a full DOS path of a file that is not there", "", "/ANSWERS=C:\\NONE.INI", "/ANSWERS=C:\\NONE.INI"},
      {"a path from the root of the drive", "MY ANSWERS", "/ANSWERS=\\A.INI", "/ANSWERS=C:\\A.INI"},
  };
  for (const Case& c : cases) {
    tree.Write("MY ANSWERS/Site One.ini", "[Wizard]\r\n");
    PutInstaller("DISK1/INSTL32.EXE");
    // The installer ends with a status of its own once it has said how it was started.
    std::string script = tree.Read("MEDIUM/DISK1/INSTL32.EXE") + "exit 7\n";
    tree.Write("MEDIUM/DISK1/INSTL32.EXE", script);
    const ProgramRun run = Run(c.dir, {"D:\\DISK1", c.answers});
    EXPECT_EQ(run.exitCode, 7) << c.what << "\n" << run.output;
    // Waited for: the record is there as setup ends.
    ASSERT_TRUE(tree.Exists("started.log")) << c.what;
    const std::optional<Start> start = AwaitStart();
    ASSERT_TRUE(start.has_value()) << c.what;
    EXPECT_EQ(start->arguments, (std::vector<std::string>{"ZQX", "V30", "D:\\DISK1", c.forwarded})) << c.what;
    EXPECT_EQ(start->workDir, tree.Host("WINDOWS")) << c.what;
  }
}

TEST_F(SetupRun, ShowsItsWindowOnARealDesktop) {
  const testing_support::XDisplay desktop;
  if (!desktop.Available()) GTEST_SKIP() << "no Xvfb or openbox";
  ScopedEnv display("DISPLAY", desktop.Name().c_str()), xcb("QT_QPA_PLATFORM", "xcb");
  PutInstaller("DISK1/INSTL32.EXE");
  // The window is up only for the two seconds before the start.
  testing_support::ScreenWatch watch(desktop, "QEL Gateway Installation", "setup_desktop");
  ASSERT_TRUE(watch.Watching());
  ChildProcess program(SetupProgram(), {}, {.workDir = tree.Host("MEDIUM/DISK1"), .mergeStderr = true});
  EXPECT_TRUE(watch.SaveHolding(program.Pid()));
  const std::string output = program.ReadAll();
  EXPECT_EQ(program.Wait(), 0) << output;
  EXPECT_TRUE(AwaitStart().has_value()) << output;
}
