// What every program answers to --help and --version, run as an
// administrator runs it: in a directory that holds nothing of the gateway,
// where any other start of these programs would fail or look for files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/version_resources.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"
#include "tests/support/embedded_section.h"
#include "tests/support/scoped_env.h"

using testing_support::ChildProcess;
using testing_support::DosTree;

namespace {

struct Answer {
  int exitCode;
  std::string output;  // standard output and error
};

Answer Ask(const std::string& program, const std::string& request, const DosTree& tree) {
  ChildProcess child(std::string(std::getenv("QEL_BIN")) + "/" + program, {request},
                     {.workDir = tree.root(), .mergeStderr = true});
  std::string output = child.ReadAll();
  return {child.Wait(), std::move(output)};
}

}  // namespace

TEST(InfoRequests, EveryProgramAnswersHelpAndVersionAndDoesNothingElse) {
  struct Case {
    const char* program;
    std::string version;
  } cases[] = {
      {"qelsort", kDosSorterVersionText},
      {"qelwsort", kWindowsSorterVersionText},
      {"privreset", kPrivresetVersionText},
      {"qelcmd", ""},  // the layer's own program: its text is its own
      {"setup", kSetupVersionText},
      {"instl32", kInstallerVersionText},
      {"launch", kLaunchVersionText},
  };
  testing_support::ScopedEnv unattended("QEL_UNATTENDED", "1");
  testing_support::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  for (const Case& c : cases) {
    DosTree tree;
    const Answer help = Ask(c.program, "--help", tree);
    EXPECT_EQ(help.exitCode, 0) << c.program;
    EXPECT_EQ(help.output.rfind(std::string("Usage: ") + c.program, 0), 0u) << help.output;
    for (const char* part : {"\nEnvironment:\n", "QEL_DRIVES", "\nExit status:\n"})
      EXPECT_NE(help.output.find(part), std::string::npos) << c.program << " lacks " << part;

    const Answer version = Ask(c.program, "--version", tree);
    EXPECT_EQ(version.exitCode, 0) << c.program;
    if (!c.version.empty()) {
      EXPECT_EQ(version.output, c.version) << c.program;
    }
    EXPECT_NE(version.output.find("FileVersion: "), std::string::npos) << c.program;
    const std::string program = std::string(std::getenv("QEL_BIN")) + "/" + c.program;
    EXPECT_EQ(testing_support::EmbeddedSection(program, ".qel_version"), version.output + std::string(1, '\0'))
        << c.program;

    // Nothing was looked for, made or reported.
    for (const std::string& output : {help.output, version.output})
      EXPECT_EQ(output.find("\nRuntime error"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << c.program;
  }
}
