// The launcher as a machine starts the gateway at log-in: the built program,
// unattended, launching the checked rows of an installation by itself and
// ending after that, judged by the stand-in modules' records and by what it
// leaves in the INI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/launch_runner.h"
#include "tests/launcher/standin_modules.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x_display.h"

using launcher_testing::FastClock;
using launcher_testing::LaunchProgram;
using launcher_testing::ModuleStart;
using launcher_testing::StartLaunch;
using launcher_testing::StandInModules;
using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::ScopedEnv;

namespace {

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error
};

class LaunchRun : public ::testing::Test {
 protected:
  // Runs launch in a host directory of the tree, unattended, under the fast clock.
  ProgramRun Run(const std::string& dir, const std::vector<std::string>& parameters) const {
    const std::unique_ptr<ChildProcess> launch = StartLaunch(tree.Host(dir), parameters);
    // Output is read to its end before the wait, since a child that fills its output pipe would
    // block and a wait placed first might never return.
    const std::string output = launch->ReadAll();
    return {launch->Wait(), output};
  }

  DosTree tree;
  // Keeps a reference to tree, so tree has to stay declared above it: members are built in order
  // of declaration and destroyed in reverse.
  StandInModules modules{tree};
  ScopedEnv unattended{"QEL_UNATTENDED", "1"};
  ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

// Keeps the order of the starts, so that one comparison checks both which programs ran and in what
// order.
std::vector<std::string> Programs(const std::vector<ModuleStart>& starts) {
  std::vector<std::string> programs;
  for (const ModuleStart& start : starts) programs.push_back(start.program);
  return programs;
}

}  // namespace

TEST_F(LaunchRun, StartsTheCheckedRowsAPauseApartAndEndsWithoutSavingAnything) {
  const std::string ini =
      "[Launch]\r\nWaitInt=5\r\nLaunchAll=ON\r\nTerminate=ON\r\nXYWH=1,2,300,200\r\n"
      "NotChecked=QEL cc:Mail VIM\r\nNotChecked=QEL Lotus Notes\r\nNotChecked=QEL MS API\r\n";
  tree.Write("QEL3/QEL3.INI", ini);
  for (const char* program : {"QEL32.EXE", "QEL3PAGE.EXE", "QEL3MCI.EXE"}) modules.Put(std::string("QEL3/") + program);
  struct Case {
    const char* what;
    bool display;  // false: no desktop can be reached and no platform is named
  } cases[] = {{"on the offscreen platform", true}, {"where no desktop can be reached", false}};
  for (const Case& c : cases) {
    // Both cases share one tree. With the first case's log left in place, Starts(3) would be
    // satisfied by its three old lines and the comparison below would see six programs.
    std::filesystem::remove(tree.Host("started.log"));
    ScopedEnv platform("QT_QPA_PLATFORM", c.display ? "offscreen" : nullptr);
    // In the offscreen case the variable is given the value it already has, so only the second
    // case changes the desktop settings.
    ScopedEnv noX("DISPLAY", c.display ? std::getenv("DISPLAY") : nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", c.display ? std::getenv("WAYLAND_DISPLAY") : nullptr);
    const ProgramRun run = Run("QEL3", {});
    EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
    const std::vector<ModuleStart> starts = modules.Starts(3);
    // ASSERT rather than EXPECT, because the checks below make sense only for exactly these three
    // starts.
    ASSERT_EQ(Programs(starts), (std::vector<std::string>{"QEL32.EXE", "QEL3PAGE.EXE", "QEL3MCI.EXE"}))
        << c.what << "\n" << run.output;
    if (FastClock()) {
      for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i].time - starts[i - 1].time, 5.0, 1.0) << c.what << " start " << i;
    }
    for (const ModuleStart& start : starts) {
      EXPECT_EQ(start.workDir, tree.Host("QEL3")) << c.what;
      EXPECT_EQ(start.arguments, std::vector<std::string>()) << c.what;
    }
    // The whole text is compared, so rewriting XYWH or the NotChecked rows at the end of the run
    // would fail here.
    EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), ini) << c.what;
    EXPECT_FALSE(tree.Exists("QEL3/QELINI.$$$")) << c.what;
  }
}

TEST_F(LaunchRun, AConnectorInstallationNamedInQuotesWithBlanks) {
  tree.Write("Program Files/QEL/QELCC.INI",
             "[ccMail]\r\nPrg=C:\\Program Files\\QEL\r\n[Launch]\r\nWaitInt=0\r\nLaunchAll=ON\r\nTerminate=ON\r\n");
  modules.Put("Program Files/QEL/QEL32.EXE");
  modules.Put("Program Files/QEL/QEL3CVIM.EXE");
  // The launcher starts in the root of the tree, so the installation is known only from the
  // parameter, whose quotation marks are part of its text.
  const ProgramRun run = Run("", {"\"C:\\Program Files\\QEL\""});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Without a pause the two may record their starts in either order.
  std::vector<ModuleStart> starts = modules.Starts(2);
  // Sorting by name fixes the indexes used below: '2' sorts before 'C', so QEL32.EXE is starts[0]
  // and QEL3CVIM.EXE is starts[1].
  std::sort(starts.begin(), starts.end(),
            [](const ModuleStart& a, const ModuleStart& b) { return a.program < b.program; });
  ASSERT_EQ(Programs(starts), (std::vector<std::string>{"QEL32.EXE", "QEL3CVIM.EXE"})) << run.output;
  EXPECT_EQ(starts[0].arguments, std::vector<std::string>());
  EXPECT_EQ(starts[1].workDir, tree.Host("Program Files/QEL"));
  // The directory must arrive without its quotation marks and as one argument, not split at the
  // blank.
  EXPECT_EQ(starts[1].arguments, std::vector<std::string>{"C:\\Program Files\\QEL"});
}

TEST_F(LaunchRun, ShowsItsWindowOnARealDesktop) {
  const testing_support::XDisplay desktop;
  if (!desktop.Available()) GTEST_SKIP() << "no Xvfb or openbox";
  // Takes the place of the fixture's offscreen setting until the test ends.
  ScopedEnv display("DISPLAY", desktop.Name().c_str()), xcb("QT_QPA_PLATFORM", "xcb");
  tree.Write("QEL3/QEL3.INI", "[Launch]\r\nNotChecked=QEL Paging\r\n");
  modules.Put("QEL3/QEL32.EXE");
  // Started directly and not through StartLaunch, so this launcher runs on the ordinary clock.
  ChildProcess launch(LaunchProgram(), {}, {.workDir = tree.Host("QEL3"), .mergeStderr = true});
  const bool shown = desktop.SaveScreenWhenShown("QEL StartDeck", "launch_desktop");
  // The result is kept and the launcher killed before the check, so it is ended whether or not the
  // window appeared, and ReadAll in the failure message does not wait on a running program.
  launch.Kill();
  EXPECT_TRUE(shown) << launch.ReadAll();
}
