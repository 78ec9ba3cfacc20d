// The launcher starting a site's Windows modules, as a machine starts the
// gateway at log-in: the built program, unattended, with LaunchAll and
// Terminate, over an installation whose engine and cc:Mail connector are the
// Windows stand-in module, really run by Wine in a prefix of the test's own.
// What each module records shows what it was given and what it read; the
// test then reads what a module wrote through the layer, by its DOS path.
// Skipped where Wine or the stand-in (a build without mingw-w64) is missing;
// the start without Wine needs neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/file_services.h"
#include "platform/text_file.h"
#include "tests/launcher/launch_runner.h"
#include "tests/launcher/standin_modules.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/probe_log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wine_sandbox.h"

using launcher_testing::StandInModules;
using launcher_testing::StartLaunch;
using testing_support::AwaitProbeStarts;
using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::ProbeStart;
using testing_support::ScopedEnv;
using testing_support::WineSandbox;
using Words = std::vector<std::string>;

namespace {

// The rows other than the engine and cc:Mail, unchecked.
constexpr char kOtherRowsUnchecked[] =
    "NotChecked=QEL Lotus Notes\r\nNotChecked=QEL MS API\r\nNotChecked=QEL Paging\r\nNotChecked=QEL MCI Mail\r\n";

Words Lines(const std::string& text) {
  Words lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class WindowsModules : public ::testing::Test {
 protected:
  // The installation QEL3 below the host directory of C: (relative to the
  // tree), its INI file given, with the stand-in as its engine and its
  // cc:Mail connector; then the launcher's run in it. Returns the starts of
  // the engine and of the connector.
  // The INI file is given its attributes through the layer.
  void LaunchInstallation(const std::string& cDir, const std::string& ini, std::uint8_t iniAttributes,
                          ProbeStart& engine, ProbeStart& connector) {
    const std::string dir = cDir.empty() ? "QEL3" : cDir + "/QEL3";
    tree.Write(dir + "/QEL3.INI", ini);
    ASSERT_EQ(plat::Win32().SetAttributes(R"(C:\QEL3\QEL3.INI)", iniAttributes), 0);
    for (const char* module : {"QEL32.EXE", "QEL3CVIM.EXE"})
      std::filesystem::copy_file(QEL_PROBE, tree.Host(dir + "/" + module));
    const std::unique_ptr<ChildProcess> launch = StartLaunch(tree.Host(dir), {});
    ASSERT_EQ(launch->Wait(), 0);
    const std::vector<ProbeStart> engines = AwaitProbeStarts(tree.Host(dir + "/QEL32.LOG"), 1);
    const std::vector<ProbeStart> connectors = AwaitProbeStarts(tree.Host(dir + "/QEL3CVIM.LOG"), 1);
    // Wine's programs hold the launcher's output until their server ends.
    sandbox.EndServers();
    const std::string output = launch->ReadAll();
    ASSERT_EQ(engines.size(), 1u) << output;
    ASSERT_EQ(connectors.size(), 1u) << output;
    EXPECT_EQ(output.find("could not"), std::string::npos) << output;
    engine = engines.front();
    connector = connectors.front();
  }

  DosTree tree;
  WineSandbox sandbox;
  ScopedEnv unattended{"QEL_UNATTENDED", "1"};
  ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
};

}  // namespace

TEST_F(WindowsModules, TheEngineAndAConnectorStartThroughWineAndReadTheInstallationsFiles) {
  if (const std::string missing = WineSandbox::Missing(QEL_PROBE); !missing.empty()) GTEST_SKIP() << missing;
  const std::string ini = std::string("[ccMail]\r\nPrg=C:\\QEL3\\GATES\\CCMAIL\r\n[Launch]\r\nLaunchAll=ON\r\n") +
                          "Terminate=ON\r\nWaitInt=0\r\nParameters=/A \"C:\\Program Files\\x y\" z\r\n" +
                          kOtherRowsUnchecked;
  tree.MakeDir("QEL3/GATES/CCMAIL");
  ProbeStart engine, connector;
  // Attributes the layer sets are the ones the modules see (a hidden QEL3.INI
  // would hide the installation from the launcher).
  LaunchInstallation("", ini, plat::kAttrReadOnly | plat::kAttrArchive, engine, connector);
  if (HasFatalFailure()) return;

  EXPECT_EQ(engine.module, R"(C:\QEL3\QEL32.EXE)");
  EXPECT_EQ(engine.workDir, R"(C:\QEL3)");
  EXPECT_EQ(engine.parameters, Words{});
  EXPECT_EQ(connector.module, R"(C:\QEL3\QEL3CVIM.EXE)");
  EXPECT_EQ(connector.workDir, R"(C:\QEL3\GATES\CCMAIL)");
  EXPECT_EQ(connector.parameters, (Words{"/A", R"(C:\Program Files\x y)", "z"}));
  EXPECT_EQ(connector.commandLine, R"("C:\QEL3\QEL3CVIM.EXE" /A "C:\Program Files\x y" z)");
  for (const ProbeStart* start : {&engine, &connector}) {
    EXPECT_EQ(start->read, R"(C:\QEL3\QEL3.INI)");
    EXPECT_EQ(start->attributes, "read-only archive");
    EXPECT_EQ(start->lines, Lines(ini));
  }

  // What a module wrote, read by its DOS path in another spelling.
  plat::TextFile log(plat::Win32());
  ASSERT_EQ(log.Reset(R"(c:\qel3\qel3cvim.log)"), 0);
  EXPECT_EQ(log.ReadLine(), R"(Module: C:\QEL3\QEL3CVIM.EXE)");
  EXPECT_EQ(log.ReadLine(), R"(Working directory: C:\QEL3\GATES\CCMAIL)");
  log.Close();
}

TEST_F(WindowsModules, AModuleStartsFromADriveMapWithBlanksQuotesAndNonAsciiLettersInItsHostPaths) {
  if (const std::string missing = WineSandbox::Missing(QEL_PROBE); !missing.empty()) GTEST_SKIP() << missing;
  const std::string c = "Site \"Q\" \xC3\x9C" "ber \xC3\xA9t\xC3\xA9";   // Site "Q" Über été
  const std::string d = "Gates \xC2\xAB" "d\xC3\xB6" "rt\xC2\xBB 'x'";  // Gates «dört» 'x'
  tree.MakeDir(d + "/CCMAIL");
  const ScopedEnv drives("QEL_DRIVES", ("C=" + tree.Host(c) + ";D=" + tree.Host(d)).c_str());
  plat::ReloadDriveMap();
  const std::string ini = std::string("[ccMail]\r\nPrg=D:\\CCMAIL\r\n[Launch]\r\nLaunchAll=ON\r\nTerminate=ON\r\n") +
                          "WaitInt=0\r\nParameters=D:\\CCMAIL\r\n" + kOtherRowsUnchecked;
  ProbeStart engine, connector;
  LaunchInstallation(c, ini, plat::kAttrArchive, engine, connector);
  if (HasFatalFailure()) return;
  EXPECT_EQ(engine.workDir, R"(C:\QEL3)");
  EXPECT_EQ(engine.lines, Lines(ini));
  EXPECT_EQ(connector.workDir, R"(D:\CCMAIL)");
  EXPECT_EQ(connector.parameters, Words{R"(D:\CCMAIL)"});
  EXPECT_EQ(connector.read, R"(C:\QEL3\QEL3.INI)");
  EXPECT_EQ(connector.attributes, "archive");
  EXPECT_EQ(connector.lines, Lines(ini));
}

TEST_F(WindowsModules, WithoutWineAWindowsModuleIsPassedOverAndTheRunGoesOn) {
  // A Windows program as far as the layer can tell; no Wine ever runs it.
  tree.Write("QEL3/QEL32.EXE", std::string("MZ\x90\0", 4));
  const StandInModules modules(tree);
  modules.Put("QEL3/QEL3PAGE.EXE");
  tree.Write("QEL3/QEL3.INI",
             "[Launch]\r\nLaunchAll=ON\r\nTerminate=ON\r\nWaitInt=0\r\nNotChecked=QEL cc:Mail VIM\r\n"
             "NotChecked=QEL Lotus Notes\r\nNotChecked=QEL MS API\r\nNotChecked=QEL MCI Mail\r\n");
  // A PATH without wine, with what the stand-in script needs.
  tree.MakeDir("NOWINE");
  for (const char* tool : {"basename", "date"})
    std::filesystem::create_symlink(std::filesystem::path("/usr/bin") / tool, tree.Host("NOWINE/") + tool);
  struct Case {
    const char* what;
    const char* wine;  // QEL_WINE
    std::string path;  // PATH
  } cases[] = {{"QEL_WINE naming nothing", "/nonexistent/wine", std::getenv("PATH")},
               {"no wine on PATH", nullptr, tree.Host("NOWINE")}};
  for (const Case& c : cases) {
    std::filesystem::remove(tree.Host("started.log"));
    const ScopedEnv wine("QEL_WINE", c.wine), path("PATH", c.path.c_str());
    const std::unique_ptr<ChildProcess> launch = StartLaunch(tree.Host("QEL3"), {});
    const std::string output = launch->ReadAll();
    EXPECT_EQ(launch->Wait(), 0) << c.what << "\n" << output;
    const std::vector<launcher_testing::ModuleStart> starts = modules.Starts(1);
    ASSERT_EQ(starts.size(), 1u) << c.what << "\n" << output;
    EXPECT_EQ(starts[0].program, "QEL3PAGE.EXE") << c.what;
    EXPECT_NE(output.find("No Wine to run Windows programs"), std::string::npos) << c.what << "\n" << output;
    EXPECT_TRUE(sandbox.Prefixes().empty()) << c.what;
  }
}
