// Shell services of Windows itself: the shell folders as the Explorer shell
// keeps them in the registry, and shell links as .LNK files made by the
// shell's ShellLink class through IShellLinkW and saved through IPersistFile.
// The menu categories of a link are a desktop entry's and have no place in
// a .LNK file.
#include <string>

#include "platform/codepage.h"
#include "platform/file_services.h"
#include "platform/shell_services.h"
#include "platform/win32_host.h"

// After windows.h, which they need.
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace plat {
namespace {

constexpr wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::wstring WideOfAnsi(const ShortString& ansi) { return Wide(ToUtf8(CodePage::kAnsi1252, ansi.view())); }

// The DOS code of a failed COM call: the Win32 error it carries, else 5.
int DosErrorOf(HRESULT result) {
  return HRESULT_FACILITY(result) == FACILITY_WIN32 ? DosErrorFromHost(HRESULT_CODE(result)) : kAccessDenied;
}

// COM for this thread while the scope lasts, unless the thread has it already
// (a Qt program's main thread has it from the start).
class ComScope {
 public:
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// An interface pointer released at the end of the scope.
template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface* operator->() const { return pointer_; }
  void** Out() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace

ShortString ShellFolderPath(std::string_view kind) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  wchar_t value[MAX_PATH * 2] = {};
  DWORD type = 0, size = sizeof value - sizeof(wchar_t);
  const LSTATUS read =
      ::RegQueryValueExW(key, Wide(kind).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  ::RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  std::wstring folder(value, size / sizeof(wchar_t));
  while (!folder.empty() && folder.back() == L'\0') folder.pop_back();
  if (type == REG_EXPAND_SZ) {
    wchar_t expanded[MAX_PATH * 2];
    const DWORD n = ::ExpandEnvironmentStringsW(folder.c_str(), expanded, static_cast<DWORD>(std::size(expanded)));
    if (n == 0 || n > std::size(expanded)) return {};
    folder.assign(expanded, n - 1);
  }
  ShortString path;
  if (folder.empty() || !Win32().DosPathOfHost(Utf8(folder), path)) return {};
  return path;
}

int SaveShellLink(const ShortString& linkFile, const ShellLink& link) {
  std::string hostLinkFile, target, workDir, iconFile;
  if (int e = Win32().HostPath(linkFile, hostLinkFile)) return e;
  if (int e = Win32().HostPath(link.target, target)) return e;
  if (!link.workingDirectory.empty())
    if (int e = Win32().HostPath(link.workingDirectory, workDir)) return e;
  if (link.setIcon)
    if (int e = Win32().HostPath(link.iconFile, iconFile)) return e;

  const ComScope com;
  ComPointer<IShellLinkW> shellLink;
  HRESULT result =
      ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out());
  if (FAILED(result)) return DosErrorOf(result);
  // In the order the installer has always set them; what each set says is
  // told by the save, which fails where the link cannot hold it.
  shellLink->SetPath(Wide(target).c_str());
  shellLink->SetDescription(WideOfAnsi(link.description).c_str());
  shellLink->SetArguments(WideOfAnsi(link.arguments).c_str());
  shellLink->SetWorkingDirectory(Wide(workDir).c_str());
  if (link.setIcon) shellLink->SetIconLocation(Wide(iconFile).c_str(), link.iconIndex);
  shellLink->SetShowCmd(link.showCommand);
  ComPointer<IPersistFile> file;
  result = shellLink->QueryInterface(IID_IPersistFile, file.Out());
  if (FAILED(result)) return DosErrorOf(result);
  result = file->Save(Wide(hostLinkFile).c_str(), FALSE);
  return FAILED(result) ? DosErrorOf(result) : kOk;
}

}  // namespace plat
