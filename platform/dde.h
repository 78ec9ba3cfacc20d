// DDE client conversations. No Program Manager answers on this host, so a
// conversation fails to open as it would on Windows without one; tests put a
// server of their own behind the seam.
#pragma once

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
  // Opens a conversation with the service and topic; false when no server answers.
  bool Open(std::string_view service, std::string_view topic);
  // Sends a macro command (at most 255 characters); false when it fails or
  // no conversation is open.
  bool Execute(const ShortString& command);
  void Close() { server_ = nullptr; }
  bool IsOpen() const { return server_ != nullptr; }

 private:
  DdeServer* server_ = nullptr;
};

}  // namespace plat
