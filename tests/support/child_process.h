// A child process for multi-process tests, driven through its standard input
// and output a line at a time.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // Starts program with the arguments; the environment and the current
  // directory are the test's own. With withStderr, what the child writes to
  // standard error is read with its output.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool withStderr = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child writes, without its line end; "" at its end.
  std::string ReadLine();
  void WriteLine(const std::string& line);
  // Closes the child's input, then waits for it; returns its exit status.
  int Wait();
  // Kills the child at once (SIGKILL) and reaps it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
};

}  // namespace testing_support
