// Processes of the Windows build: a command line built by the Win32 rules
// reaches a program started with CreateProcessW as the very arguments given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

TEST(Win32Process, ArgumentsArriveAsGivenWhateverTheyHold) {
  DosTree tree;
  const std::string log = tree.Host("ARGS.LOG");
  plat::SetEnvironmentValue("QEL_RECORDER_LOG", log);
  const std::vector<std::string> arguments = {"plain", "two words", "", R"(quote"inside)", R"(trailing\)",
                                              R"(C:\dir with blanks\)", R"(back\\"slash)", "x & y | z", "%PATH%"};
  EXPECT_EQ(testing_support::ChildProcess(QEL_RECORDER, arguments).Wait(), 0);
  std::string expected = tree.root();
  expected.push_back('\0');
  if (const char* comspec = std::getenv("COMSPEC")) expected += comspec;
  for (const std::string& argument : arguments) expected += std::string(1, '\0') + argument;
  EXPECT_EQ(tree.Read("ARGS.LOG"), expected + "\n");
}

TEST(Win32Process, AProgramThatCannotBeFoundOrAMissingWorkingDirectoryIsReported) {
  DosTree tree;
  EXPECT_EQ(plat::SpawnHostProgram(tree.Host("NONE.EXE"), {}, {}, true, nullptr), 2);
  EXPECT_EQ(plat::SpawnHostProgram(QEL_RECORDER, {}, {.workDir = tree.Host("NODIR")}, true, nullptr), 3);
}

TEST(Win32Process, EnvironmentChangesReplaceTheCallersEntryOfThatNameInAnyCase) {
  DosTree tree;
  plat::SetEnvironmentValue("QEL_RECORDER_LOG", tree.Host("CALLER.LOG"));
  // Windows names variables in any case: the change takes the caller's place.
  const plat::SpawnOptions options{.workDir = tree.root(),
                                   .environment = {"qel_recorder_log=" + tree.Host("OTHER.LOG"),
                                                   "qel_recorder_log=" + tree.Host("CHILD.LOG")}};
  EXPECT_EQ(plat::SpawnHostProgram(QEL_RECORDER, {"one"}, options, true, nullptr), 0);
  EXPECT_FALSE(tree.Exists("CALLER.LOG"));
  EXPECT_FALSE(tree.Exists("OTHER.LOG"));  // of two changes of one name the later counts
  std::string expected = tree.root();
  expected.push_back('\0');
  if (const char* comspec = std::getenv("COMSPEC")) expected += comspec;
  EXPECT_EQ(tree.Read("CHILD.LOG"), expected + std::string(1, '\0') + "one\n");
}
