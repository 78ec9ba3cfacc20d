// The end-to-end demo as a user runs it (./run-demo), on the programs and
// the medium of this build: it installs, sorts and launches, and says so
// step by step, and leaves nothing behind, in the user's menus least of all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ScopedEnv;

TEST(Demo, InstallsSortsAndLaunchesEndToEndAndLeavesNothingBehind) {
  std::string scratch = (fs::temp_directory_path() / "qeldemotest.XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so it needs a writable string, and scratch
  // holds the real path from here on.
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
  for (const char* place : {"tmp", "user-data", "user-config"}) fs::create_directory(fs::path(scratch) / place);
  // A child process takes its environment when it starts, so these are set before the demo runs.
  // What it leaves in a temporary directory or in the user's menus then lands under scratch, where
  // the end of the test looks.
  const ScopedEnv tmpdir("TMPDIR", (scratch + "/tmp").c_str());
  const ScopedEnv data("XDG_DATA_HOME", (scratch + "/user-data").c_str());
  const ScopedEnv config("XDG_CONFIG_HOME", (scratch + "/user-config").c_str());
  // Given no value, so a setting in the tester's own shell does not steer the demo.
  const ScopedEnv drives("QEL_DRIVES", nullptr);

  ChildProcess demo("/bin/bash", {QEL_SOURCE_DIR "/run-demo", "--no-build", QEL_BUILD_DIR},
                    {.workDir = "", .mergeStderr = true});
  // Read to the end before Wait: a child whose pipe is full stops until someone reads, and waiting
  // first could then last forever.
  const std::string report = demo.ReadAll();
  EXPECT_EQ(demo.Wait(), 0) << report;
  for (const char* line : {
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
       })
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(report.find("FAILED"), std::string::npos) << report;
  // is_empty throws for a missing path, so the demo must leave the three directories themselves in
  // place.
  for (const char* place : {"tmp", "user-data", "user-config"})
    EXPECT_TRUE(fs::is_empty(fs::path(scratch) / place)) << place << " is not empty after the demo";
  fs::remove_all(scratch);
}
