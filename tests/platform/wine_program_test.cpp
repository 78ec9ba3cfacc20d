// A real Windows program under real Wine: the stand-in module started by the
// layer's process creation from a table of command lines gets the arguments
// that the Win32 rules split from each, unchanged, however they are quoted.
// Skipped where Wine or the stand-in (a build without mingw-w64) is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/probe_log.h"
#include "tests/support/wine_sandbox.h"

namespace process_testing {
namespace {

using testing_support::AwaitProbeStarts;
using testing_support::ProbeStart;
using testing_support::WineSandbox;
using Words = std::vector<std::string>;

TEST_F(ProcessTest, AWindowsProgramGetsTheArgumentsOfItsCommandLineUnchanged) {
  if (const std::string missing = WineSandbox::Missing(QEL_PROBE); !missing.empty()) GTEST_SKIP() << missing;
  const WineSandbox sandbox;
  std::filesystem::copy_file(QEL_PROBE, tree.Host("PROG.EXE"));
  // Command lines in code page 1252, as a Windows program of the system gives them.
  const char* commandLines[] = {
      R"(PROG a b)",
      R"(PROG "C:\Program Files\QEL" /X)",
      R"(PROG "say \"hi\"" tail\ "")",
      R"(PROG x\\"y z" q\\\"r)",
      "PROG tab\tseparated \"in\tquotes\"",
      "PROG caf\xE9 \xC4\xD6\xDC \"\xE0 la\"",
      R"(PROG *.* ? %PATH% ^& | < >)",
      R"(PROG    many   blanks   )",
  };
  for (const char* commandLine : commandLines)
    ASSERT_EQ(plat::CreateProcess(plat::Win32(), "", commandLine, ""), 0) << commandLine;
  const std::vector<ProbeStart> starts = AwaitProbeStarts(tree.Host("PROG.LOG"), std::size(commandLines));
  ASSERT_EQ(starts.size(), std::size(commandLines));
  // Wine starts each in a process of its own: they may record in any order.
  std::vector<Words> got, wanted;
  for (const ProbeStart& start : starts) got.push_back(start.parameters);
  for (const char* commandLine : commandLines) {
    const Words words = plat::SplitCommandLine(commandLine);
    wanted.emplace_back(words.begin() + 1, words.end());
  }
  std::sort(got.begin(), got.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(got, wanted);
  for (const ProbeStart& start : starts) {
    EXPECT_EQ(start.module, R"(C:\PROG.EXE)");
    EXPECT_EQ(start.workDir, R"(C:\)");
    EXPECT_TRUE(start.commandLine.starts_with(R"("C:\PROG.EXE")")) << start.commandLine;
  }
}

}  // namespace
}  // namespace process_testing
