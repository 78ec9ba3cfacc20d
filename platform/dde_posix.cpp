// No host DDE on POSIX: no Program Manager answers on this host.
#include "platform/dde.h"

namespace plat {

std::uintptr_t OpenHostDdeConversation(std::string_view, std::string_view) { return 0; }
bool ExecuteInHostDdeConversation(std::uintptr_t, const ShortString&) { return false; }
void CloseHostDdeConversation(std::uintptr_t) {}

}  // namespace plat
