// The run-time I/O error: the one exception of the system. It is raised only
// for an unexpected failure in the middle of a file read or write (or for a
// failure that a program's policy makes fatal) and carries the DOS code. Each
// program's top level reports it: console programs as "Runtime error N at
// <place>" with N as exit status, Windows programs in the box "I/O error N".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

class RuntimeIoError : public std::runtime_error {
 public:
  RuntimeIoError(int code, std::string place);
  int code() const noexcept { return code_; }
  // Where it happened: the operation and the file, for the administrator.
  const std::string& place() const noexcept { return place_; }

 private:
  int code_;
  std::string place_;
};

[[noreturn]] void ThrowIoError(int code, std::string_view place);

// Throws the run-time error when code is not 0.
inline void CheckIo(int code, std::string_view place) {
  if (code != 0) ThrowIoError(code, place);
}

// "Runtime error N at <place>" on standard error; returns N for the exit status.
int ReportRuntimeError(const RuntimeIoError& error);
// The Windows programs' report: a message box "I/O error N" with the error
// icon (system-modal when asked), captioned with the application's title.
void ReportIoErrorBox(const RuntimeIoError& error, std::string_view caption, bool systemModal);

}  // namespace plat
