// Replacing a file's content in one step on Win32: the new content is written
// into a file of its own beside the old one, forced to the disk and moved
// over it (MoveFileExW), so that at every moment the name holds the old or
// the new content in full. The replacement takes the old file's attributes.
//
// A share mode cannot be narrowed while a handle is open, so a replacement's
// share mode is from the start the one it keeps once it has the target's
// name (readers in, writers out); until then the layer's marks keep every
// other open of the rules out, as on every host.
//
// Windows renames over no file that is open (not even one opened with
// FILE_SHARE_DELETE), so a rewrite gives up its hold of the old file just
// before the move, and a move that meets another program's open of the old
// file is tried again after a pause until that open ends. A second rewriter
// that took the old file in that moment, and put its own content in place
// first, is told by the name's new file: the move is refused (5), and the
// rewrite is made again from the content that is there then (the INI
// engine does so). Among the Windows programs of a machine no rewrite comes
// into that moment at all: a rewrite holds, from its open of the old file
// until its replacement is closed, a guard of the file's own (a named mutex
// after its final path, which the system gives up when its owner ends), and
// a second rewrite of the file is refused (5) while it is held.
#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/replacement_series.h"
#include "platform/sharing.h"
#include "platform/sharing_win32.h"

namespace plat {
namespace {

// A move over a file that another program has open is tried this often,
// this long apart (on the layer's clock): a second, in all.
constexpr int kMoveRounds = 500;
constexpr std::uint32_t kMovePauseMs = 2;

std::string HostDirectoryOf(const std::string& hostFile) { return hostFile.substr(0, hostFile.find_last_of("\\/")); }

// Takes the guard of the rewrites of the open file: the mutex, or null while
// another rewrite holds it.
HANDLE TakeRewriteGuard(HANDLE file) {
  std::string final;
  if (!FinalPathOf(file, final)) return nullptr;
  // The name of the guard: a hash of the path in capitals (FNV-1a).
  std::wstring upper = Wide(final);
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wchar_t c : upper) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
  wchar_t name[64];
  std::swprintf(name, std::size(name), L"Global\\QEL.Rewrite.%016llx", static_cast<unsigned long long>(hash));
  const HANDLE guard = Host().CreateMutexW(nullptr, FALSE, name);
  if (guard == nullptr) return nullptr;
  const DWORD taken = Host().WaitForSingleObject(guard, 0);
  if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) return guard;  // abandoned: its owner ended
  Host().CloseHandle(guard);
  return nullptr;
}

// Whether the file under a name is still the one with that identity.
bool StillNamed(const std::string& hostPath, const FileStatus& identity) {
  const ScopedHandle file(Host().CreateFileW(Wide(hostPath).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
  FileStatus now;
  return file.get() != INVALID_HANDLE_VALUE && StatOpenFile(file.get(), now) && SameFile(now, identity);
}

// The Win32 attributes of a path; INVALID_FILE_ATTRIBUTES when there is none.
DWORD AttributesOf(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return Host().GetFileAttributesExW(Wide(hostPath).c_str(), GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                                           : INVALID_FILE_ATTRIBUTES;
}

// Moves the complete replacement (file, at hostFrom) over hostTarget;
// oldAttributes: the target's, or INVALID_FILE_ATTRIBUTES when there is no
// file to replace; old: the identity of the file the rewrite read, which
// must still be under the name (null: any file may be replaced).
int MoveOver(HANDLE file, const std::string& hostFrom, DWORD oldAttributes, const std::string& hostTarget,
             Durability durability, const FileStatus* old = nullptr) {
  const bool forced = durability == Durability::kSurvivesCrash;
  if (forced && !Host().FlushFileBuffers(file)) return LastError(IoDirection::kWrite);
  const std::wstring from = Wide(hostFrom);
  if (oldAttributes != INVALID_FILE_ATTRIBUTES &&
      !Host().SetFileAttributesW(from.c_str(), oldAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
    return LastError();
  const std::wstring to = Wide(hostTarget);
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (forced ? MOVEFILE_WRITE_THROUGH : 0);
  for (int round = 0; round < kMoveRounds; ++round) {
    if (Host().MoveFileExW(from.c_str(), to.c_str(), flags)) return kOk;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return DosErrorFromHost(error);
    // Another program has the old file open.
    GetClock().Sleep(kMovePauseMs);
    if (old != nullptr && !StillNamed(hostTarget, *old)) return kAccessDenied;
  }
  return kAccessDenied;
}

// Whether an open of an existing file for writing, denying nothing, is had:
// refused while another open denies writing.
bool MayBeWritten(const std::string& hostPath) {
  const ScopedHandle old(Host().CreateFileW(Wide(hostPath).c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  return old.get() != INVALID_HANDLE_VALUE &&
         AcquireSharing(HostHandleOf(old.get()), OpenMode(Access::kWrite, Sharing::kDenyNone), hostPath) == kOk;
}

// Replaces the file a resolved path names by the open replacement, where an
// open of it for writing is had.
int ReplaceResolved(HANDLE file, const std::string& hostFrom, const ResolvedPath& target,
                    Durability durability = Durability::kSurvivesCrash) {
  if (target.drive->readOnly) return kAccessDenied;
  if (!target.exists) return MoveOver(file, hostFrom, INVALID_FILE_ATTRIBUTES, target.host, durability);
  if (!target.st.IsFile() || target.st.IsReadOnlyFile() || !MayBeWritten(target.host)) return kAccessDenied;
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
  const std::string hostTarget = held.hostPath();
  const DWORD attributes = AttributesOf(hostTarget);
  // The replacement keeps the rewrite's guard until it is closed; the move
  // goes over no open file.
  if (replacement.companion_ == kNoHostHandle) std::swap(replacement.companion_, held.companion_);
  held.Close();
  return MoveOver(HandleOf(replacement.handle_), replacement.hostPath(), attributes, hostTarget,
                  Durability::kSurvivesCrash, &old);
}

int FileServices::OpenToReplace(const ShortString& path, DosFile& file) const {
  for (int attempt = 0; attempt < kReopenLimit; ++attempt) {
    if (file.IsOpen()) file.Close();
    ResolvedPath r;
    if (int e = ResolveDosPath(page_, path, PathNeed::kOpening, r)) return e;
    if (!r.st.IsFile() || r.drive->readOnly) return kAccessDenied;
    // Read access is all the hold needs of the host: the read-only attribute
    // is the caller's to clear before the replacement. The share mode denies
    // writing, as the hold does.
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (int e = OpenShared(r.host, kHeldForReplace, GENERIC_READ, ShareModeOf(kHeldForReplace), OPEN_EXISTING, handle))
      return e;
    const HANDLE guard = TakeRewriteGuard(handle);
    if (guard == nullptr) {
      Host().CloseHandle(handle);
      return kAccessDenied;
    }
    file.Adopt(HostHandleOf(handle), OpenMode(Access::kRead, Sharing::kDenyWrite), r.host);
    file.companion_ = HostHandleOf(guard);
    // A rewrite that was done between the lookup and the hold has put
    // another file under the name: that one is the file to hold.
    FileStatus held;
    if (StatOpenFile(handle, held) && StillNamed(r.host, held)) return kOk;
  }
  file.Close();
  return kAccessDenied;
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
