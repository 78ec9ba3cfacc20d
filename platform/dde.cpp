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

bool DdeConversation::Open(std::string_view service, std::string_view topic) {
  Close();
  if (const auto it = Servers().find(service); it != Servers().end()) server_ = it->second;
  else host_ = OpenHostDdeConversation(service, topic);
  return IsOpen();
}

bool DdeConversation::Execute(const ShortString& command) {
  if (server_ != nullptr) return server_->Execute(command);
  return host_ != 0 && ExecuteInHostDdeConversation(host_, command);
}

void DdeConversation::Close() {
  if (host_ != 0) CloseHostDdeConversation(host_);
  host_ = 0;
  server_ = nullptr;
}

}  // namespace plat
