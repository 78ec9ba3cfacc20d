// The stage of the process tests: a DOS tree, a recorder program that tells
// how it was started, and the interpreter of $QEL_BIN as COMSPEC.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/short_string.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"

namespace process_testing {

using testing_support::ScopedEnv;

// One start of the recorder.
struct Record {
  std::string workDir;                 // its host working directory
  std::string comspec;                 // the COMSPEC it was given
  std::vector<std::string> arguments;  // argv[1..]
};

class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest();

  // Makes the recorder a program of the tree under a relative host path,
  // such as "SUB/PROG.EXE".
  void InstallRecorder(std::string_view relative) const;
  std::vector<Record> Records() const;
  // The arguments of each record.
  std::vector<std::vector<std::string>> RecordedArguments() const;
  // Waits until count records are there, for programs that are not waited
  // for, and returns what there is.
  std::vector<Record> AwaitRecords(std::size_t count) const;
  // COMSPEC of these tests: the DOS path of $QEL_BIN/qelcmd.
  const ShortString& Interpreter() const { return interpreter_; }
  // COMSPEC /C CALL commandLine, run and waited for as the DOS sorter runs
  // its scanner; returns the interpreter's exit status.
  int RunBatch(std::string_view commandLine) const;

  testing_support::DosTree tree;

 private:
  ScopedEnv log_;
  ScopedEnv exitStatus_;
  ShortString interpreter_;
  ScopedEnv comspec_;
};

// The states ('R', 'S', 'Z', ...) of this process's children, from /proc.
std::vector<char> ChildStates();

}  // namespace process_testing
