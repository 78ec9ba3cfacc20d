// Opens, creation, deletion, renaming and directories on Win32. Every open
// carries its DOS sharing mode as the native share mode of CreateFileW, which
// Windows keeps between all programs, and as the layer's marks (sharing.h),
// which programs of the POSIX build meet. Every share mode lets others
// delete and rename the file, as POSIX does: the sorter renames a status
// file into place while it holds it.
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services_host.h"
#include "platform/file_services.h"
#include "platform/sharing_win32.h"

namespace plat {
namespace {

DWORD AccessOf(OpenMode mode) { return (mode.reads() ? GENERIC_READ : 0) | (mode.writes() ? GENERIC_WRITE : 0); }

}  // namespace

int FileServices::Open(const ShortString& path, OpenMode mode, DosFile& file) const {
  if (file.IsOpen()) file.Close();
  // The name as spelled is opened at once: the host finds it in any case,
  // and the open's own status tells a file from anything else.
  ResolvedPath r;
  if (int e = SpelledHostPath(page_, path, r)) return e;
  if (r.isRoot || (mode.writes() && r.drive->readOnly)) return kAccessDenied;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (int e = OpenShared(r.host, mode, AccessOf(mode), ShareModeOf(mode), OPEN_EXISTING, handle)) return e;
  // The read-only attribute refuses writing also where the host would let
  // the program write (Wine run by root).
  FileStatus st;
  if (!StatOpenFile(handle, st) || !st.IsFile() || (mode.writes() && st.IsReadOnlyFile())) {
    Host().CloseHandle(handle);
    return kAccessDenied;
  }
  file.Adopt(HostHandleOf(handle), mode, r.host);
  return kOk;
}

int FileServices::CreateFile(const ShortString& path, OpenMode mode, DosFile& file, Existing existing) const {
  if (file.IsOpen()) file.Close();
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kCreating, r)) return e;
  if (r.drive->readOnly) return kAccessDenied;
  const bool mustBeNew = existing == Existing::kRefused;
  if (r.exists && mustBeNew) return kFileExists;
  if (r.exists && (!r.st.IsFile() || r.st.IsReadOnlyFile())) return kAccessDenied;
  // The sharing rules are checked before the file is emptied, and for a
  // write whatever access was asked for, since emptying is one: a denied
  // create leaves another program's file as it was.
  const bool empties = existing == Existing::kEmptied;
  const OpenMode writing(mode.writes() || !empties ? mode.access() : Access::kReadWrite, mode.sharing());
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (int e = OpenShared(r.host, writing, AccessOf(writing), ShareModeOf(writing), mustBeNew ? CREATE_NEW : OPEN_ALWAYS,
                         handle))
    return e;
  FileStatus st;
  if (!StatOpenFile(handle, st) || !st.IsFile() || (empties && st.size != 0 && !Host().SetEndOfFile(handle))) {
    const int e = LastError(IoDirection::kWrite);
    Host().CloseHandle(handle);
    return e == kOk ? kAccessDenied : e;
  }
  file.Adopt(HostHandleOf(handle), mode, r.host);
  return kOk;
}

int HostDeleteFile(const std::string& hostPath) {
  return Host().DeleteFileW(Wide(hostPath).c_str()) ? kOk : LastError();
}

int HostRename(CodePage, const ResolvedPath& source, const ResolvedPath& target, const ShortString&) {
  // The host refuses a name that is there, save the file's own in another
  // case, which it renames to the spelling asked for.
  if (Host().MoveFileExW(Wide(source.host).c_str(), Wide(target.host).c_str(), 0)) return kOk;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? kAccessDenied : DosErrorFromHost(error);
}

int HostMakeDirectory(const std::string& hostPath) {
  return Host().CreateDirectoryW(Wide(hostPath).c_str(), nullptr) ? kOk : LastError();
}

int HostRemoveDirectory(const std::string& hostPath) {
  return Host().RemoveDirectoryW(Wide(hostPath).c_str()) ? kOk : LastError();
}

int HostFreeSpace(const std::string& hostRoot, std::int64_t& bytes) {
  ULARGE_INTEGER forCaller;
  if (!Host().GetDiskFreeSpaceExW(Wide(hostRoot).c_str(), &forCaller, nullptr, nullptr)) return LastError();
  bytes = static_cast<std::int64_t>(forCaller.QuadPart);
  return kOk;
}

}  // namespace plat
