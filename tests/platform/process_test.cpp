// Process creation, run and wait, WinExec and shell execute, with real
// programs: the recorder tells how each was started.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/process.h"
#include "tests/platform/process_fixture.h"

namespace process_testing {
namespace {

using Words = std::vector<std::string>;

// Waits until every child has ended, so that one left unreaped shows as a zombie.
std::vector<char> ChildStatesOnceEnded() {
  // The limit keeps a child that hangs from hanging the test: after 30 seconds its state is
  // returned as it is, and a caller that expects an empty list fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto running = [] {
    // One child in a state other than 'Z' is enough to go on waiting. With no children, or with
    // zombies alone, the answer is false at once.
    for (char state : ChildStates())
      if (state != 'Z') return true;
    return false;
  };
  while (running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The states are read afresh: an empty list means that all children were reaped, a 'Z' that one
  // ended and nobody waited for it.
  return ChildStates();
}

TEST_F(ProcessTest, CreateProcessStartsInTheWorkingDirectoryAndLeavesNoZombie) {
  InstallRecorder("SUB/PROG.EXE");
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), "", R"(PROG first "second arg")", R"(C:\SUB)"), 0);
  // CreateProcess does not wait for its program, so the first record must be there before the
  // second start. Otherwise records[0] and records[1] could change places.
  ASSERT_EQ(AwaitRecords(1).size(), 1u);
  // With an application name the command line's first word is only argv[0].
  ASSERT_EQ(plat::CreateProcess(plat::Dos(), R"(C:\SUB\PROG.EXE)", "NAME third", ""), 0);
  const std::vector<Record> records = AwaitRecords(2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].workDir, tree.Host("SUB"));
  EXPECT_EQ(records[0].arguments, (Words{"first", "second arg"}));
  // With no directory given, the program starts at the root of the tree.
  EXPECT_EQ(records[1].workDir, tree.root());
  EXPECT_EQ(records[1].arguments, Words{"third"});
  EXPECT_TRUE(ChildStatesOnceEnded().empty());
}

TEST_F(ProcessTest, CreateProcessReportsWhatCannotStart) {
  InstallRecorder("PROG.EXE");
  tree.Write("DATA.EXE", "not a program");  // no execute bits
  // The codes are the DOS ones: 2 for a file not found, 3 for a path not found, 5 for access
  // denied. An empty command line counts as a file not found.
  EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "NOSUCH.EXE", ""), 2);
  EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "", ""), 2);
  EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG.EXE", R"(C:\NODIR)"), 3);
  EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "DATA.EXE", ""), 5);
  {
    // The plus sign turns the lambda into a plain function pointer, which works because it
    // captures nothing. The block limits the failing fork to this one call.
    const plat::ScopedHostCall refuse(&plat::HostCalls::fork, +[]() -> pid_t {
      errno = EAGAIN;
      return -1;
    });
    EXPECT_EQ(plat::CreateProcess(plat::Dos(), "", "PROG.EXE", ""), 5);
  }
  // A start that failed must leave neither a record nor a child behind.
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(ChildStatesOnceEnded().empty());
}

TEST_F(ProcessTest, RunAndWaitReturnsTheExitCode) {
  InstallRecorder("PROG.EXE");
  const ScopedEnv status("QEL_RECORDER_EXIT", "7");
  // The -1 is no status the recorder gives here, so a 7 below shows that the variable was written.
  int exitCode = -1;
  ASSERT_EQ(plat::RunAndWait(plat::Dos(), "PROG", R"(a "b c")", exitCode), 0);
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(RecordedArguments(), (std::vector<Words>{{"a", "b c"}}));
  EXPECT_EQ(plat::RunAndWait(plat::Dos(), "NOSUCH", "", exitCode), 2);
}

TEST_F(ProcessTest, WinExecRunsABatchFileThroughTheInterpreter) {
  InstallRecorder("PROG.EXE");
  // As the expected arguments show, %~h1 becomes the host path of the first parameter, while %2
  // arrives as typed, with its backslashes.
  tree.Write("VIRUS.BAT", "PROG %~h1 %2\r\n");
  tree.Write("VIRUSCAN/A", "attachment");
  // WinExec tells success by a value above 31; smaller values are error codes, such as the 2 for
  // the missing batch file below.
  EXPECT_GT(plat::WinExec(R"(VIRUS.BAT VIRUSCAN\A GATES\FILES\M.FLG)", plat::SW_SHOWNORMAL), 31);
  const std::vector<Record> records = AwaitRecords(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].arguments, (Words{tree.Host("VIRUSCAN/A"), R"(GATES\FILES\M.FLG)"}));
  EXPECT_EQ(plat::WinExec("NOSUCH.BAT", plat::SW_SHOWNORMAL), 2);
}

TEST_F(ProcessTest, ShellExecuteRunsProgramsAndOpensOtherFiles) {
  InstallRecorder("SUB/PROG.EXE");
  tree.Write("SUB/README.TXT", "text");
  tree.MakeDir("nothing");
  // PATH leads to an empty directory, so that no opener of the host can be found and a text file
  // that exists has no association.
  const ScopedEnv noOpener("PATH", tree.Host("nothing").c_str());
  EXPECT_EQ(plat::ShellExecute(plat::Win32(), "README.TXT", "", R"(C:\SUB)", plat::SW_SHOW), plat::SE_ERR_NOASSOC);
  EXPECT_EQ(plat::ShellExecute(plat::Win32(), "NOSUCH.TXT", "", R"(C:\SUB)", plat::SW_SHOW), 2);
  EXPECT_EQ(plat::ShellExecute(plat::Win32(), "PROG.EXE", "", R"(C:\NODIR)", plat::SW_SHOW), 3);

  InstallRecorder("opener/xdg-open");
  // Now the recorder stands in for xdg-open, and its record shows that a document is handed over
  // as a host path.
  const ScopedEnv opener("PATH", tree.Host("opener").c_str());
  EXPECT_GT(plat::ShellExecute(plat::Win32(), "PROG.EXE", R"(x "y z")", R"(C:\SUB)", plat::SW_SHOW), 32);
  ASSERT_EQ(AwaitRecords(1).size(), 1u);
  EXPECT_GT(plat::ShellExecute(plat::Win32(), "README.TXT", "", R"(C:\SUB)", plat::SW_SHOW), 32);
  const std::vector<Record> records = AwaitRecords(2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].workDir, tree.Host("SUB"));
  EXPECT_EQ(records[0].arguments, (Words{"x", "y z"}));
  EXPECT_EQ(records[1].workDir, tree.Host("SUB"));
  EXPECT_EQ(records[1].arguments, Words{tree.Host("SUB/README.TXT")});
}

}  // namespace
}  // namespace process_testing
