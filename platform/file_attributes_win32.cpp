// DOS attributes on Win32 are the file's own: read-only, hidden, system,
// archive and directory are the same bits in the same places.
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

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
  // One call sets them all, or none: the file keeps all its old attributes
  // or gets all the new ones. No bit left is FILE_ATTRIBUTE_NORMAL.
  const DWORD bits = attributes & kSettable;
  if (!Host().SetFileAttributesW(Wide(r.host).c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits)) return LastError();
  return kOk;
}

}  // namespace plat
