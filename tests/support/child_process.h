// A child process for multi-process tests, driven through its standard input
// and output a line at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ChildOptions {
  std::string workDir;       // host directory the child starts in; empty: the test's own
  bool mergeStderr = false;  // the child's standard error goes to ReadLine too
};

class ChildProcess {
 public:
  // Starts program with the arguments; the environment is the test's own.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child writes, without its line end; "" at its end.
  std::string ReadLine();
  // Everything the child writes from here until it closes its output.
  std::string ReadAll();
  void WriteLine(const std::string& line);
  // Closes the child's input, then waits for it; returns its exit status.
  int Wait();
  // Kills the child at once (SIGKILL) and reaps it.
  void Kill();
  // The child's process id, for a signal of the test's own.
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
};

}  // namespace testing_support
