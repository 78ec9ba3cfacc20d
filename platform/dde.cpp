/*
 * Maps service names to servers in one process-wide table; opening a conversation looks there
 * once, and later commands go straight to the server found.
 */
#include "platform/dde.h"

#include <map>
#include <string>

namespace plat {
namespace {

std::map<std::string, DdeServer*, std::less<>>& Servers() {
  static std::map<std::string, DdeServer*, std::less<>> servers;
  return servers;
}

}  // namespace

// The table and open conversations hold bare pointers, so a server must outlive both;
// unregistering doesn't close conversations.
void RegisterDdeServer(std::string_view service, DdeServer* server) {
  if (server == nullptr) Servers().erase(std::string(service));
  else Servers()[std::string(service)] = server;
}

bool DdeConversation::Open(std::string_view service, std::string_view /*topic*/) {
  const auto it = Servers().find(service);
  server_ = it != Servers().end() ? it->second : nullptr;
  return server_ != nullptr;
}

bool DdeConversation::Execute(const ShortString& command) { return server_ != nullptr && server_->Execute(command); }

}  // namespace plat
