// Replacing a file's content in one step on Win32: the new content is written
// into a file of its own beside the old one, forced to the disk and moved
// over it (MoveFileExW), so that at every moment the name holds the old or
// the new content in full. The replacement takes the old file's attributes.
//
// A share mode cannot be narrowed while a handle is open, so a replacement's
// share mode is from the start the one it keeps once it has the target's
// name (readers in, writers out); until then the layer's marks keep every
// other open of the rules out, as on every host.
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/replacement_series.h"
#include "platform/sharing.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

std::string HostDirectoryOf(const std::string& hostFile) { return hostFile.substr(0, hostFile.find_last_of("\\/")); }

// The Win32 attributes of a path; INVALID_FILE_ATTRIBUTES when there is none.
DWORD AttributesOf(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return Host().GetFileAttributesExW(Wide(hostPath).c_str(), GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                                           : INVALID_FILE_ATTRIBUTES;
}

// Moves the complete replacement (file, at hostFrom) over hostTarget, which
// the caller holds against writers; oldAttributes: the target's, or
// INVALID_FILE_ATTRIBUTES when there is no file to replace.
int MoveOver(HANDLE file, const std::string& hostFrom, DWORD oldAttributes, const std::string& hostTarget,
             Durability durability = Durability::kSurvivesCrash) {
  const bool forced = durability == Durability::kSurvivesCrash;
  if (forced && !Host().FlushFileBuffers(file)) return LastError(IoDirection::kWrite);
  const std::wstring from = Wide(hostFrom);
  if (oldAttributes != INVALID_FILE_ATTRIBUTES &&
      !Host().SetFileAttributesW(from.c_str(), oldAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
    return LastError();
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (forced ? MOVEFILE_WRITE_THROUGH : 0);
  if (!Host().MoveFileExW(from.c_str(), Wide(hostTarget).c_str(), flags)) return LastError();
  return kOk;
}

// Replaces the file a resolved path names by the open replacement: the old
// file is opened for writing, denying nothing, which is refused while another
// open denies writing, and held until the move is done.
int ReplaceResolved(HANDLE file, const std::string& hostFrom, const ResolvedPath& target,
                    Durability durability = Durability::kSurvivesCrash) {
  if (target.drive->readOnly) return kAccessDenied;
  if (!target.exists) return MoveOver(file, hostFrom, INVALID_FILE_ATTRIBUTES, target.host, durability);
  if (!target.st.IsFile() || target.st.IsReadOnlyFile()) return kAccessDenied;
  const OpenMode writing(Access::kWrite, Sharing::kDenyNone);
  const ScopedHandle old(Host().CreateFileW(Wide(target.host).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  if (old.get() == INVALID_HANDLE_VALUE) return LastError();
  if (AcquireSharing(HostHandleOf(old.get()), writing, target.host) != kOk) return kAccessDenied;
  return MoveOver(file, hostFrom, AttributesOf(target.host), target.host, durability);
}

}  // namespace

int FileServices::Replace(const ShortString& from, const ShortString& to) const {
  ResolvedPath source;
  if (int e = ResolveDosPath(page_, from, PathNeed::kExisting, source)) return e;
  ResolvedPath target;
  if (int e = ResolveDosPath(page_, to, PathNeed::kParentExists, target)) return e;
  if (source.drive->readOnly || !source.st.IsFile() || source.st.IsReadOnlyFile()) return kAccessDenied;
  const ScopedHandle replacement(Host().CreateFileW(Wide(source.host).c_str(), GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
  if (replacement.get() == INVALID_HANDLE_VALUE) return LastError();
  return ReplaceResolved(replacement.get(), source.host, target);
}

int FileServices::Replace(DosFile& replacement, const ShortString& to, Durability durability) const {
  if (!replacement.IsOpen()) return kInvalidHandle;
  ResolvedPath target;
  if (int e = ResolveDosPath(page_, to, PathNeed::kParentExists, target)) return e;
  NarrowForItsName(replacement);
  return ReplaceResolved(HandleOf(replacement.handle_), replacement.hostPath(), target, durability);
}

int FileServices::Replace(DosFile& replacement, DosFile& held) const {
  if (!replacement.IsOpen() || !held.IsOpen()) return kInvalidHandle;
  FileStatus old;
  if (!StatOpenFile(HandleOf(held.handle_), old)) return LastError();
  if (old.IsReadOnlyFile()) return kAccessDenied;
  NarrowForItsName(replacement);
  return MoveOver(HandleOf(replacement.handle_), replacement.hostPath(), AttributesOf(held.hostPath()),
                  held.hostPath());
}

int FileServices::OpenToReplace(const ShortString& path, DosFile& file) const {
  if (file.IsOpen()) file.Close();
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kOpening, r)) return e;
  if (!r.st.IsFile() || r.drive->readOnly) return kAccessDenied;
  // Read access is all the hold needs of the host: the read-only attribute
  // is the caller's to clear before the replacement. The share mode denies
  // writing, as the hold does.
  const HANDLE handle = Host().CreateFileW(Wide(r.host).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  if (AcquireSharing(HostHandleOf(handle), kHeldForReplace, r.host) != kOk) {
    Host().CloseHandle(handle);
    return kAccessDenied;
  }
  file.Adopt(HostHandleOf(handle), OpenMode(Access::kRead, Sharing::kDenyWrite), r.host);
  return kOk;
}

int FileServices::CreateReplacement(const ShortString& target, std::string_view base, DosFile& file) const {
  if (file.IsOpen()) file.Close();
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, target, PathNeed::kParentExists, r)) return e;
  if (r.drive->readOnly) return kAccessDenied;
  const std::string directory = HostDirectoryOf(r.host);
  const OpenMode exclusive(Access::kReadWrite, Sharing::kDenyAll);
  for (int n = 0; n < kReplacementNames; ++n) {
    const std::string hostPath = JoinHostPath(directory, ToUtf8(page_, ReplacementName(base, n)));
    // A new file, or one left by a program that ended before its
    // replacement was done: nobody holds it, so the deny-all marks get it.
    const HANDLE handle = Host().CreateFileW(Wide(hostPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) continue;
      return DosErrorFromHost(error);
    }
    if (AcquireSharing(HostHandleOf(handle), exclusive, hostPath) != kOk || !Host().SetEndOfFile(handle)) {
      Host().CloseHandle(handle);
      continue;
    }
    file.Adopt(HostHandleOf(handle), exclusive, hostPath);
    return kOk;
  }
  return kAccessDenied;
}

int FileServices::DiscardReplacement(DosFile& replacement) const {
  if (!replacement.IsOpen()) return kInvalidHandle;
  const std::string hostPath = replacement.hostPath();
  replacement.Close();
  return Host().DeleteFileW(Wide(hostPath).c_str()) ? kOk : LastError();
}

int FileServices::DeleteLeftOverReplacement(const ShortString& path, std::string_view base) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (r.drive->readOnly || !r.st.IsFile()) return kAccessDenied;
  if (!IsReplacementName(r.host.substr(r.host.find_last_of("\\/") + 1), base)) return kAccessDenied;
  // Held against every other open, as a replacement is held while it is
  // written: nobody else has it, so it is deleted, at the latest when the
  // hold ends.
  const ScopedHandle held(Host().CreateFileW(Wide(r.host).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (held.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? kAccessDenied : DosErrorFromHost(error);
  }
  if (AcquireSharing(HostHandleOf(held.get()), OpenMode(Access::kReadWrite, Sharing::kDenyAll), r.host) != kOk)
    return kAccessDenied;
  return Host().DeleteFileW(Wide(r.host).c_str()) ? kOk : LastError();
}

}  // namespace plat
