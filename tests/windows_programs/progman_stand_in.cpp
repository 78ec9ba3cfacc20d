// A stand-in for Program Manager's DDE service "ProgMan", for the
// installer's 3.x shell path under Wine: a DDE server of the DDE management
// library that accepts a conversation on any topic (one asked for with no
// topic is on its own topic PROGMAN, as Program Manager's) and carries out no
// command, but writes each one it is sent to its standard output as
// "Execute: " and the command (line ends shown as \r\n), after "Ready" once
// it answers. It ends when the conversation ends, or after a minute.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <string>

namespace {

DWORD g_instance = 0;
HSZ g_service = nullptr;
HSZ g_topic = nullptr;

std::string Shown(const std::wstring& command) {
  std::string text;
  for (wchar_t c : command) {
    if (c == L'\r') text += "\\r";
    else if (c == L'\n') text += "\\n";
    else if (c != L'\0') text += static_cast<char>(c < 0x80 ? c : '?');
  }
  return text;
}

HDDEDATA CALLBACK Serve(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(TRUE));
    case XTYP_WILDCONNECT: {
      HSZPAIR topics[] = {{g_service, g_topic}, {nullptr, nullptr}};
      return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(topics), sizeof topics, 0, nullptr, 0, 0);
    }
    case XTYP_EXECUTE: {
      const DWORD size = DdeGetData(data, nullptr, 0, 0);
      std::wstring command(size / sizeof(wchar_t) + 1, L'\0');
      DdeGetData(data, reinterpret_cast<LPBYTE>(command.data()), size, 0);
      std::printf("Execute: %s\n", Shown(command).c_str());
      std::fflush(stdout);
      return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(DDE_FACK));
    }
    case XTYP_DISCONNECT:
      PostQuitMessage(0);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

int main() {
  if (DdeInitializeW(&g_instance, Serve, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0) !=
      DMLERR_NO_ERROR)
    return 1;
  g_service = DdeCreateStringHandleW(g_instance, L"ProgMan", CP_WINUNICODE);
  g_topic = DdeCreateStringHandleW(g_instance, L"PROGMAN", CP_WINUNICODE);
  if (DdeNameService(g_instance, g_service, nullptr, DNS_REGISTER) == nullptr) return 2;
  std::printf("Ready\n");
  std::fflush(stdout);
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageW(&message);
  }
  DdeNameService(g_instance, g_service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(g_instance, g_topic);
  DdeFreeStringHandle(g_instance, g_service);
  DdeUninitialize(g_instance);
  return 0;
}
