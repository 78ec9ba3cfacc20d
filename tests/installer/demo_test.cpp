// The end-to-end demo as a user runs it (./run-demo), on the programs and
// the medium of this build: it installs, sorts and launches, and says so
// step by step, and leaves nothing behind, in the user's menus least of all.
// Its cc:Mail connector is the medium's Windows stand-in, run by Wine, where
// Wine and the stand-in are there; without Wine the demo says so and goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wine_sandbox.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ScopedEnv;
using testing_support::WineSandbox;

namespace {

// Runs the demo with the user's own places in a scratch directory and
// expects every one of lines in its report, and nothing left in those places.
void ExpectTheDemo(const std::vector<std::string>& lines) {
  std::string scratch = (fs::temp_directory_path() / "qeldemotest.XXXXXX").string();
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
  for (const char* place : {"tmp", "user-data", "user-config"}) fs::create_directory(fs::path(scratch) / place);
  {
    const ScopedEnv tmpdir("TMPDIR", (scratch + "/tmp").c_str());
    const ScopedEnv data("XDG_DATA_HOME", (scratch + "/user-data").c_str());
    const ScopedEnv config("XDG_CONFIG_HOME", (scratch + "/user-config").c_str());
    const ScopedEnv drives("QEL_DRIVES", nullptr);

    ChildProcess demo("/bin/bash", {QEL_SOURCE_DIR "/run-demo", "--no-build", QEL_BUILD_DIR},
                      {.workDir = "", .mergeStderr = true});
    const std::string report = demo.ReadAll();
    EXPECT_EQ(demo.Wait(), 0) << report;
    for (const std::string& line : lines) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    EXPECT_EQ(report.find("FAILED"), std::string::npos) << report;
  }
  for (const char* place : {"tmp", "user-data", "user-config"})
    EXPECT_TRUE(fs::is_empty(fs::path(scratch) / place)) << place << " is not empty after the demo";
  fs::remove_all(scratch);
}

const std::vector<std::string> kEveryRun = {
    "  ok: setup ended with exit status 0\n",
    "  | Installation: The installation has now been completed!\n",
    "  | Company=QEL Demo Ltd\n",
    "  ok: the launcher is in the QEL submenu of the demo's desktop\n",
    "    bob@example.com                  -> gate directory GATES\\SMTP, line 2 in DEMO0001.IDX\n",
    "    frank@nowhere.example            -> no gate: counted down\n",
    "  ok: qelsort * ended with exit status 0\n",
    "  ok: launch ended by itself with exit status 0\n",
    "  ok: QEL32.EXE started in the installation directory\n",
    "Demo: every step did what it should.\n",
};

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

}  // namespace

TEST(Demo, InstallsSortsAndLaunchesEndToEndAndLeavesNothingBehind) {
  if (const std::string missing = WineSandbox::Missing(QEL_PROBE); !missing.empty()) {
    ExpectTheDemo(With(kEveryRun, {"  ok: QEL3CVIM.EXE started in its gate directory E:\\QEL3\\GATES\\CCMAIL\n"}));
    GTEST_SKIP() << "the demo ran without its Windows module: " << missing;
  }
  ExpectTheDemo(With(kEveryRun, {
                                     "  | Working directory: E:\\QEL3\\GATES\\CCMAIL\n",
                                     "  ok: QEL3CVIM.EXE started through Wine in its gate directory "
                                     "E:\\QEL3\\GATES\\CCMAIL\n",
                                     "  ok: QEL3CVIM.EXE was given the installation directory E:\\QEL3 as its "
                                     "parameter\n",
                                     "  ok: QEL3CVIM.EXE read E:\\QEL3\\QEL3.INI, with the site's details\n",
                                 }));
}

TEST(Demo, WithoutWineSaysSoAndStartsAScriptForTheWindowsModule) {
  const ScopedEnv wine("QEL_WINE", "/nonexistent/wine");
  ExpectTheDemo(With(kEveryRun, {"  Wine is not installed (/nonexistent/wine is not there): cc:Mail is a script "
                                  "like the others\n",
                                  "  ok: QEL3CVIM.EXE started in its gate directory E:\\QEL3\\GATES\\CCMAIL\n"}));
}
