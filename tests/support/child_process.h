// A child process for multi-process tests, driven through its standard input
// and output a line at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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
  // On Windows a program named without an extension is the .exe of that
  // name, so that tests name the built programs alike on every host.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child writes, without its line end (LF, or CR LF as
  // a Windows program ends it); "" at its end.
  std::string ReadLine();
  // Everything the child writes from here until it closes its output.
  std::string ReadAll();
  void WriteLine(const std::string& line);
  // Closes the child's input, then waits for it; returns its exit status.
  int Wait();
  // Kills the child at once (SIGKILL; on Windows TerminateProcess with the
  // status a SIGKILL gives, 137) and reaps it.
  void Kill();
  // The child's process id, for a signal of the test's own.
  pid_t Pid() const { return pid_; }

 private:
  // The next bytes of the child's output, at most size; 0 at its end.
  std::size_t ReadSome(char* buffer, std::size_t size);

  pid_t pid_ = -1;
  std::intptr_t process_ = 0;  // Windows: the child's process handle
  std::intptr_t toChild_ = -1;
  std::intptr_t fromChild_ = -1;
  std::string pending_;
};

}  // namespace testing_support
