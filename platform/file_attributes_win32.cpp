// DOS attributes on Win32 are the file's own: read-only, hidden, system,
// archive and directory are the same bits in the same places.
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool SetBits(const std::wstring& path, DWORD bits) {
  return Host().SetFileAttributesW(path.c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits) != 0;
}

// The steps from one set of attributes to another: the others change while
// the file is writable, and read-only comes last. Wine keeps hidden, system
// and archive where only a writer of the file may change them (an extended
// attribute of the host's), so that a file it has made read-only first would
// silently keep its old ones for an ordinary user; Windows takes the steps
// alike.
std::vector<DWORD> Steps(DWORD from, DWORD to) {
  std::vector<DWORD> steps;
  const DWORD others = to & ~FILE_ATTRIBUTE_READONLY;
  if ((from & ~FILE_ATTRIBUTE_READONLY) != others) {
    if (from & FILE_ATTRIBUTE_READONLY) steps.push_back(from & ~FILE_ATTRIBUTE_READONLY);
    steps.push_back(others);
  }
  if (steps.empty() ? from != to : others != to) steps.push_back(to);
  return steps;
}

}  // namespace

int FileServices::GetAttributes(const ShortString& path, std::uint8_t& attributes) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (!IsFileOrDirectory(r.st)) return kAccessDenied;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Host().GetFileAttributesExW(Wide(r.host).c_str(), GetFileExInfoStandard, &data)) return LastError();
  attributes = static_cast<std::uint8_t>(data.dwFileAttributes & (kSettable | FILE_ATTRIBUTE_DIRECTORY));
  return kOk;
}

int FileServices::SetAttributes(const ShortString& path, std::uint8_t attributes) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (r.drive->readOnly || !IsFileOrDirectory(r.st)) return kAccessDenied;
  const std::wstring host = Wide(r.host);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Host().GetFileAttributesExW(host.c_str(), GetFileExInfoStandard, &data)) return LastError();
  const DWORD old = data.dwFileAttributes & kSettable;
  // The file keeps all its old attributes or gets all the new ones: a step
  // that fails takes the file back to the old ones.
  DWORD current = old;
  for (DWORD step : Steps(old, attributes & kSettable)) {
    if (SetBits(host, step)) {
      current = step;
      continue;
    }
    const int e = LastError();
    for (DWORD back : Steps(current, old)) SetBits(host, back);
    return e;
  }
  return kOk;
}

}  // namespace plat
