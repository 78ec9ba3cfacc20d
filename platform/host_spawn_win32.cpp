// Starting a host program on Win32: CreateProcessW with the application's
// path and a command line quoted by the Win32 rules (command_line.cpp), so
// that the program's run time splits it into the very arguments given.
// Nothing passes through a shell, no handle is inherited, and a program not
// waited for has its handles closed at once, so nothing of it is kept. A
// program waited for is given the caller's standard handles, and those
// alone: a program without a console (setup, the installer) has none that it
// would inherit otherwise, and the unattended installer's lines go there. A
// quiet program's standard handles are the NUL device. Environment changes
// go into a block of the caller's entries with the changed ones in place.
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/message_pump.h"
#include "platform/process.h"
#include "platform/program_launch.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

bool IsFile(const std::string& hostPath) {
  FileStatus st;
  return StatPath(hostPath, st) && st.IsFile();
}

// The caller's standard handles (or, for a quiet start, the NUL device's)
// as inheritable copies, for one start, and the start's attribute that lets
// the child inherit these and no others.
class StandardHandles {
 public:
  explicit StandardHandles(bool quiet) {
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (quiet)
      nul_ = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
      const HANDLE own = quiet ? nul_ : ::GetStdHandle(kinds[i]);
      if (own == nullptr || own == INVALID_HANDLE_VALUE ||
          !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copies_[i], 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
        copies_[i] = nullptr;
      else
        inherited_.push_back(copies_[i]);
    }
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    ready_ = !inherited_.empty() && ::InitializeProcThreadAttributeList(list, 1, 0, &size) &&
             ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited_.data(),
                                         inherited_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~StandardHandles() {
    if (ready_) ::DeleteProcThreadAttributeList(List());
    for (HANDLE copy : inherited_) ::CloseHandle(copy);
    if (nul_ != INVALID_HANDLE_VALUE) ::CloseHandle(nul_);
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

  // Fills the start's information; false when there is nothing to hand on.
  bool Fill(STARTUPINFOEXW& startup) const {
    if (!ready_) return false;
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = copies_[0];
    startup.StartupInfo.hStdOutput = copies_[1];
    startup.StartupInfo.hStdError = copies_[2];
    startup.lpAttributeList = List();
    return true;
  }

 private:
  LPPROC_THREAD_ATTRIBUTE_LIST List() const {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(const_cast<char*>(attributes_.data()));
  }

  HANDLE nul_ = INVALID_HANDLE_VALUE;
  HANDLE copies_[3] = {};
  std::vector<HANDLE> inherited_;
  std::vector<char> attributes_;
  bool ready_ = false;
};

std::wstring_view NameOf(std::wstring_view entry) {
  // An entry of the system's own ("=C:=C:\DIR") has its name after the first "=".
  return entry.substr(0, entry.find(L'=', 1));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool Named(const std::vector<std::wstring>& entries, std::wstring_view name) {
  for (const std::wstring& entry : entries)
    if (SameName(NameOf(entry), name)) return true;
  return false;
}

// The caller's environment block with the entries of changes put in place of
// those of the same name (in any case, as Windows names them), or added; of
// two changes of one name the later counts.
std::wstring ChangedEnvironmentBlock(const std::vector<std::string>& changes) {
  std::vector<std::wstring> entries;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    std::wstring entry = Wide(*change);
    if (!Named(entries, NameOf(entry))) entries.push_back(std::move(entry));
  }
  const std::vector<std::wstring> changed(entries);
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
      if (!Named(changed, NameOf(entry))) entries.emplace_back(entry);
    ::FreeEnvironmentStringsW(block);
  }
  std::wstring joined;
  for (const std::wstring& entry : entries) joined.append(entry).push_back(L'\0');
  joined.push_back(L'\0');
  return joined;
}

}  // namespace

bool FindOnHostPath(std::string_view name, std::string& hostPath) {
  const char* env = std::getenv("PATH");
  const std::string_view path = env != nullptr ? env : "";
  // A name without an extension is tried with those the system runs.
  const bool hasExtension = name.find('.') != std::string_view::npos;
  const char* env_extensions = std::getenv("PATHEXT");
  const std::string extensions = hasExtension ? "" : env_extensions != nullptr ? env_extensions : ".COM;.EXE;.BAT";
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(';', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      const std::string base = JoinHostPath(std::string(path.substr(start, end - start)), name);
      for (std::size_t e = 0; e <= extensions.size();) {
        std::size_t stop = extensions.find(';', e);
        if (stop == std::string::npos) stop = extensions.size();
        const std::string candidate = base + extensions.substr(e, stop - e);
        if ((hasExtension || stop > e) && IsFile(candidate)) {
          hostPath = candidate;
          return true;
        }
        e = stop + 1;
      }
    }
    start = end + 1;
  }
  return false;
}

int SpawnHostProgram(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const SpawnOptions& options, bool wait, int* exitCode) {
  std::vector<std::string> words{hostProgram};
  words.insert(words.end(), hostArguments.begin(), hostArguments.end());
  std::wstring commandLine = Wide(BuildCommandLine(words));
  const std::wstring workDir = Wide(options.workDir);
  std::wstring environment;
  if (!options.environment.empty()) environment = ChangedEnvironmentBlock(options.environment);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  std::optional<StandardHandles> standard;
  if (wait || options.quiet) standard.emplace(options.quiet);
  const bool handOn = standard && standard->Fill(startup);
  if (handOn) startup.StartupInfo.cb = sizeof startup;
  DWORD flags = handOn ? EXTENDED_STARTUPINFO_PRESENT : 0;
  if (!environment.empty()) flags |= CREATE_UNICODE_ENVIRONMENT;
  PROCESS_INFORMATION started{};
  if (!Host().CreateProcessW(Wide(hostProgram).c_str(), commandLine.data(), nullptr, nullptr, handOn ? TRUE : FALSE,
                             flags, environment.empty() ? nullptr : environment.data(),
                             options.workDir.empty() ? nullptr : workDir.c_str(), &startup.StartupInfo, &started)) {
    const DWORD error = GetLastError();
    return DosErrorFromHost(error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : error);
  }
  Host().CloseHandle(started.hThread);
  int result = kOk;
  if (wait) {
    // Window messages are dispatched meanwhile: a program with windows that
    // stopped taking them would hold up every program that sends to all
    // windows, as a DDE client's first call does.
    DWORD code = 0, waited = WAIT_TIMEOUT;
    while ((waited = Host().WaitForSingleObject(started.hProcess, kPollIntervalMs)) == WAIT_TIMEOUT)
      DispatchAllMessages();
    if (waited != WAIT_OBJECT_0 || !Host().GetExitCodeProcess(started.hProcess, &code))
      result = LastError();
    else if (exitCode != nullptr)
      *exitCode = static_cast<int>(code);
  }
  Host().CloseHandle(started.hProcess);
  return result;
}

// Windows runs every program file itself.
int StartProgramFile(const std::string& hostProgram, const std::vector<std::string>& hostArguments,
                     const std::string& hostWorkDir, bool wait, int* exitCode) {
  return SpawnHostProgram(hostProgram, hostArguments, {.workDir = hostWorkDir}, wait, exitCode);
}

}  // namespace plat
