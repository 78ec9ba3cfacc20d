/*
 * Carries a failure's code and place in an exception up to one of two reports, a line on standard
 * error or a message box; only the line names the place.
 */
#include "platform/io_error.h"

#include <cstdio>

#include "platform/message_box.h"

namespace plat {

RuntimeIoError::RuntimeIoError(int code, std::string place)
    : std::runtime_error("I/O error " + std::to_string(code)), code_(code), place_(std::move(place)) {}

// Copies the place, so the exception does not depend on the caller's string while the stack
// unwinds.
void ThrowIoError(int code, std::string_view place) { throw RuntimeIoError(code, std::string(place)); }

int ReportRuntimeError(const RuntimeIoError& error) {
  std::fprintf(stderr, "Runtime error %d at %s\n", error.code(), error.place().c_str());
  std::fflush(stderr);
  return error.code();
}

void ReportIoErrorBox(const RuntimeIoError& error, std::string_view caption, bool systemModal) {
  ShowMessageBox("I/O error " + std::to_string(error.code()), caption,
                 MB_OK | MB_ICONHAND | (systemModal ? MB_SYSTEMMODAL : MB_APPLMODAL));
}

}  // namespace plat
