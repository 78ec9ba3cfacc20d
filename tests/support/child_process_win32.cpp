// Children on Windows: CreateProcessW with pipes for standard input and
// output. The pipes' child ends are made inheritable only for the moment of
// the start, one start at a time, so that no other child of the test holds
// them and every child's output ends when it does. The output is read as
// text, as the child writes it: its CR LF line ends come as LF, so that a
// test compares what a program says alike on every host. The output ends
// when the child has ended and nothing of it is left in the pipe, not when
// the pipe's last writer closes it: a process that the system starts for
// the child (Wine's desktop or a service of the prefix, on its first use)
// gets the child's standard handles and keeps them as long as it lives.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/process.h"
#include "tests/support/child_process.h"
#include "platform/win32_host.h"

namespace testing_support {
namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Keep(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The .exe of a program named without an extension, where there is one.
std::string Executable(const std::string& program) {
  const std::filesystem::path path(program);
  if (!path.has_extension() && std::filesystem::exists(program + ".exe")) return program + ".exe";
  return program;
}

HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    throw std::runtime_error("cannot hand a handle to a child");
  return copy;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options) {
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, nullptr, 0)) throw std::runtime_error("pipe failed");
  if (!CreatePipe(&outRead, &outWrite, nullptr, 0)) throw std::runtime_error("pipe failed");
  const std::string executable = Executable(program);
  std::vector<std::string> words{executable};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::wstring commandLine = plat::Wide(plat::BuildCommandLine(words));
  const std::wstring workDir = plat::Wide(options.workDir);
  PROCESS_INFORMATION started{};
  BOOL ok = FALSE;
  DWORD startError = 0;
  {
    static std::mutex oneStartAtATime;
    const std::lock_guard<std::mutex> lock(oneStartAtATime);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(inRead);
    startup.hStdOutput = Inheritable(outWrite);
    startup.hStdError = Inheritable(options.mergeStderr ? outWrite : GetStdHandle(STD_ERROR_HANDLE));
    // Wine once refused a start at a busy moment of several programs (the
    // concurrency tests on two cores, as an ordinary user): a start is tried
    // again a few times, unless what is started is not there.
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      if (attempt > 0) Sleep(200);
      ok = CreateProcessW(plat::Wide(executable).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          options.workDir.empty() ? nullptr : workDir.c_str(), &startup, &started);
      if (ok) break;
      startError = GetLastError();
      if (startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND || startError == ERROR_DIRECTORY)
        break;
    }
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) CloseHandle(h);
  }
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    throw std::runtime_error("cannot start " + executable + " (Windows error " + std::to_string(startError) + ")");
  }
  CloseHandle(started.hThread);
  pid_ = static_cast<pid_t>(started.dwProcessId);
  process_ = Keep(started.hProcess);
  toChild_ = Keep(inWrite);
  fromChild_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(outRead), _O_RDONLY | _O_TEXT);
}

ChildProcess::~ChildProcess() {
  if (process_ != 0) Kill();
  if (toChild_ != -1) CloseHandle(H(toChild_));
  if (fromChild_ != -1) _close(static_cast<int>(fromChild_));
}

std::size_t ChildProcess::ReadSome(char* buffer, std::size_t size) {
  const HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(fromChild_)));
  for (;;) {
    // Whether the child had ended is looked at before the pipe, so that what
    // it wrote before its end is read.
    const bool ended = process_ == 0 || WaitForSingleObject(H(process_), 0) == WAIT_OBJECT_0;
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return 0;  // every writer has closed it
    if (waiting > 0) {
      const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(size, waiting));
      const int got = _read(static_cast<int>(fromChild_), buffer, wanted);
      return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
    if (ended) return 0;
    Sleep(5);
  }
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  DWORD put = 0;
  if (!WriteFile(H(toChild_), text.data(), static_cast<DWORD>(text.size()), &put, nullptr) || put != text.size())
    throw std::runtime_error("write to child failed");
}

int ChildProcess::Wait() {
  if (toChild_ != -1) {
    CloseHandle(H(toChild_));
    toChild_ = -1;
  }
  WaitForSingleObject(H(process_), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(H(process_), &code);
  CloseHandle(H(process_));
  process_ = 0;
  pid_ = -1;
  return static_cast<int>(code);
}

void ChildProcess::Kill() {
  TerminateProcess(H(process_), 128 + 9);
  WaitForSingleObject(H(process_), INFINITE);
  CloseHandle(H(process_));
  process_ = 0;
  pid_ = -1;
}

}  // namespace testing_support
