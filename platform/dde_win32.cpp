// DDE on Win32, a client of the DDE management library. Each conversation
// has a client instance of its own, made when it opens and ended when it
// closes. A service that does not answer at once is started by its name once
// (Program Manager is PROGMAN.EXE), as the form library's DDE client does,
// and asked again while it starts. A command waits for the server's answer,
// so that a failed one is told and none is cut off by the close that follows.
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/dde.h"
#include "platform/message_pump.h"
#include "platform/process.h"
#include "platform/win32_host.h"

// After windows.h, which it needs.
#include <ddeml.h>

namespace plat {
namespace {

// How long a started server has to answer, and a command to be carried out.
constexpr std::uint32_t kStartedServerMs = 3000;
constexpr DWORD kCommandTimeoutMs = 10000;

struct HostConversation {
  DWORD instance = 0;
  HCONV conversation = nullptr;
};

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

HCONV Connect(DWORD instance, std::string_view service, std::string_view topic) {
  const HSZ serviceName = DdeCreateStringHandleW(instance, Wide(service).c_str(), CP_WINUNICODE);
  // No topic: any topic the service offers.
  const HSZ topicName = topic.empty() ? nullptr : DdeCreateStringHandleW(instance, Wide(topic).c_str(), CP_WINUNICODE);
  const HCONV conversation = DdeConnect(instance, serviceName, topicName, nullptr);
  if (topicName != nullptr) DdeFreeStringHandle(instance, topicName);
  DdeFreeStringHandle(instance, serviceName);
  return conversation;
}

}  // namespace

std::uintptr_t OpenHostDdeConversation(std::string_view service, std::string_view topic) {
  auto host = std::make_unique<HostConversation>();
  if (DdeInitializeW(&host->instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 0;
  host->conversation = Connect(host->instance, service, topic);
  if (host->conversation == nullptr && WinExec(service, SW_SHOWNORMAL) > 31) {
    const std::uint32_t started = GetClock().TickMs();
    while (host->conversation == nullptr && GetClock().TickMs() - started < kStartedServerMs) {
      WaitForMessageOrTimeout(100);
      host->conversation = Connect(host->instance, service, topic);
    }
  }
  if (host->conversation == nullptr) {
    DdeUninitialize(host->instance);
    return 0;
  }
  return reinterpret_cast<std::uintptr_t>(host.release());
}

bool ExecuteInHostDdeConversation(std::uintptr_t conversation, const ShortString& command) {
  const auto* host = reinterpret_cast<const HostConversation*>(conversation);
  std::wstring text = Wide(ToUtf8(CodePage::kAnsi1252, command.view()));
  DWORD result = 0;
  const HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(text.data()),
                                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)),
                                             host->conversation, nullptr, 0, XTYP_EXECUTE, kCommandTimeoutMs, &result);
  return done != nullptr;
}

void CloseHostDdeConversation(std::uintptr_t conversation) {
  const std::unique_ptr<HostConversation> host(reinterpret_cast<HostConversation*>(conversation));
  DdeDisconnect(host->conversation);
  DdeUninitialize(host->instance);
}

}  // namespace plat
