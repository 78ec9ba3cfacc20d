// A real Windows program under real Wine: the stand-in module started by the
// layer's process creation from a table of command lines gets the arguments
// that the Win32 rules split from each, unchanged, however they are quoted,
// and sees the attributes the layer gave a file.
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

TEST_F(ProcessTest, AWindowsProgramGetsTheArgumentsOfItsCommandLineUnchangedAndTheLayersAttributes) {
  if (const std::string missing = WineSandbox::Missing(QEL_PROBE); !missing.empty()) GTEST_SKIP() << missing;
  const WineSandbox sandbox;
  std::filesystem::copy_file(QEL_PROBE, tree.Host("PROG.EXE"));
  // The file it reads, with attributes the layer keeps as Wine does.
  tree.Write("QEL3.INI", "[Probe]\r\n");
  ASSERT_EQ(plat::Win32().SetAttributes(R"(C:\QEL3.INI)", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem),
            0);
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
  // One after another, so that each start's record follows the last one's.
  std::vector<ProbeStart> starts;
  for (const char* commandLine : commandLines) {
    ASSERT_EQ(plat::CreateProcess(plat::Win32(), "", commandLine, ""), 0) << commandLine;
    starts = AwaitProbeStarts(tree.Host("PROG.LOG"), starts.size() + 1);
    ASSERT_FALSE(starts.empty()) << commandLine;
    const Words words = plat::SplitCommandLine(commandLine);
    EXPECT_EQ(starts.back().parameters, Words(words.begin() + 1, words.end())) << commandLine;
  }
  ASSERT_EQ(starts.size(), std::size(commandLines));
  for (const ProbeStart& start : starts) {
    EXPECT_EQ(start.module, R"(C:\PROG.EXE)");
    EXPECT_EQ(start.workDir, R"(C:\)");
    EXPECT_TRUE(start.commandLine.starts_with(R"("C:\PROG.EXE")")) << start.commandLine;
    EXPECT_EQ(start.attributes, "read-only hidden system archive");
    EXPECT_EQ(start.lines, Words{"[Probe]"});
  }
}

}  // namespace
}  // namespace process_testing
