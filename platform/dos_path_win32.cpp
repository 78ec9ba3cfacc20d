// The resolution of DOS paths on Win32. A DOS path is nearly a host path
// here: the drive's root (the system's own, or a directory QEL_DRIVES maps
// the letter to) followed by the names as the program spells them, "." and
// ".." and repeated separators resolved by the layer as on every host. The
// file system finds the names in any case itself, so a path is one status
// query of the host, whatever its spelling.
#include <cctype>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path_host.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

int ResolveError(DWORD error, PathNeed need, ResolvedPath& out, std::string& host, std::string& parent) {
  if (error == ERROR_FILE_NOT_FOUND) {  // the last name only: its directory is there
    out.host = std::move(host);
    out.hostParent = std::move(parent);
    return MayBeMissing(need) ? kOk : kFileNotFound;
  }
  return DosErrorFromHost(error);
}

int Resolve(CodePage page, std::string_view path, PathNeed need, ResolvedPath& out, bool spellOnly) {
  if (int e = TakeDrive(path, out)) return e;
  const Drive* drive = out.drive;

  const bool fromRoot = !path.empty() && (path[0] == '\\' || path[0] == '/');
  thread_local std::vector<Part> parts;
  parts.clear();
  if (!fromRoot) SplitInto(HostRestOf(drive->letter), true, '\\', '/', parts);
  SplitInto(path, false, '\\', '/', parts);

  std::string host = drive->hostRoot;
  std::string parent;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) parent = host;
    if (host.back() != '\\' && host.back() != '/') host.push_back('\\');
    host += parts[i].isHostName ? std::string(parts[i].name) : ToUtf8(page, parts[i].name);
  }
  out.isRoot = parts.empty();
  if (out.isRoot) parent = host;
  if (spellOnly) {
    out.host = std::move(host);
    out.hostParent = std::move(parent);
    return kOk;
  }
  if (!StatPath(host, out.st)) {
    const DWORD error = GetLastError();
    out.st = FileStatus();
    if (out.isRoot) return DosErrorFromHost(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    return ResolveError(error, need, out, host, parent);
  }
  out.host = std::move(host);
  out.hostParent = std::move(parent);
  out.exists = true;
  return kOk;
}

}  // namespace

std::string HostCurrentDirectory() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = Host().GetCurrentDirectoryW(static_cast<DWORD>(std::size(buffer)), buffer);
  if (n == 0 || n >= std::size(buffer)) return "C:\\";
  return Utf8(std::wstring_view(buffer, n));
}

int ChangeHostDirectory(const std::string& hostDir) {
  if (Host().SetCurrentDirectoryW(Wide(hostDir).c_str())) return kOk;
  const DWORD error = GetLastError();
  return DosErrorFromHost(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
}

std::string DiskSpelling(const std::string& hostPath) {
  const std::wstring wide = Wide(hostPath);
  std::wstring spelled(wide.size() + MAX_PATH, L'\0');
  const DWORD n = Host().GetLongPathNameW(wide.c_str(), spelled.data(), static_cast<DWORD>(spelled.size()));
  if (n == 0 || n >= spelled.size()) return hostPath;
  spelled.resize(n);
  return Utf8(spelled);
}

int FinalHostPath(const std::string& hostPath, std::string& real) {
  const ScopedHandle file(Host().CreateFileW(Wide(hostPath).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE || !FinalPathOf(file.get(), real)) return LastError();
  return kOk;
}

const char kHostSeparators[2] = {'\\', '/'};

std::string JoinHostPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path.push_back('\\');
  path.append(name);
  return path;
}

int ResolveDosPath(CodePage page, std::string_view path, PathNeed need, ResolvedPath& out) {
  return Resolve(page, path, need, out, false);
}

int SpelledHostPath(CodePage page, std::string_view dosPath, ResolvedPath& out) {
  return Resolve(page, dosPath, PathNeed::kOpening, out, true);
}

}  // namespace plat
