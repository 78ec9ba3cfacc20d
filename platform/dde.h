// DDE client conversations. A conversation goes to a server that a test put
// behind the seam for the service, else to the host's own DDE: on Win32 the
// DDE management library (dde_win32.cpp), where Program Manager, or a shell
// standing in for it, answers the service "ProgMan"; on POSIX nothing
// (dde_posix.cpp), so a conversation fails to open as it would on Windows
// without such a server.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace plat {

class DdeServer {
 public:
  virtual ~DdeServer() = default;
  // Runs one macro command string; false when it fails.
  virtual bool Execute(const ShortString& command) = 0;
};

// Puts a server behind a service name (null: none again).
void RegisterDdeServer(std::string_view service, DdeServer* server);

class DdeConversation {
 public:
  DdeConversation() = default;
  ~DdeConversation() { Close(); }
  DdeConversation(const DdeConversation&) = delete;
  DdeConversation& operator=(const DdeConversation&) = delete;

  // Opens a conversation with the service and topic; false when no server answers.
  bool Open(std::string_view service, std::string_view topic);
  // Sends a macro command (at most 255 characters); false when it fails or
  // no conversation is open.
  bool Execute(const ShortString& command);
  void Close();
  bool IsOpen() const { return server_ != nullptr || host_ != 0; }

 private:
  DdeServer* server_ = nullptr;  // a test's server behind the seam
  std::uintptr_t host_ = 0;      // the host's conversation; 0: none
};

// The host's part (dde_posix.cpp, dde_win32.cpp): a conversation opened
// with the host's DDE (0: no server answered), a command sent in it, its end.
std::uintptr_t OpenHostDdeConversation(std::string_view service, std::string_view topic);
bool ExecuteInHostDdeConversation(std::uintptr_t conversation, const ShortString& command);
void CloseHostDdeConversation(std::uintptr_t conversation);

}  // namespace plat
