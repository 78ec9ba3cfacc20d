/*
 * Runs a child with fork and execv, its standard input and output joined to the test by two pipes.
 * The constructor keeps the parent's ends, WriteLine and ReadSome use them, and Wait or Kill reaps
 * the child and sets pid_ to -1, which tells the destructor that nothing is left to kill.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace testing_support {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of other children, where a stray copy would hold a pipe
  // open; the copies dup2 makes lack the flag and survive execv.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    if (options.mergeStderr) ::dup2(out[1], 2);
    // Precedes execv, so a relative program path is resolved in workDir. A failed start shows only
    // in Wait, as 126 or 127.
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
  // The check matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) Kill();
  if (toChild_ >= 0) ::close(static_cast<int>(toChild_));
  if (fromChild_ >= 0) ::close(static_cast<int>(fromChild_));
}

std::size_t ChildProcess::ReadSome(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fromChild_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : static_cast<std::size_t>(n);
  }
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(static_cast<int>(toChild_), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("write to child failed");
}

// Output is not drained here, so a child with more to say than the pipe holds must be read first,
// or both wait forever.
int ChildProcess::Wait() {
  if (toChild_ >= 0) {
    ::close(static_cast<int>(toChild_));
    toChild_ = -1;
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child ended by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::Kill() {
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace testing_support
