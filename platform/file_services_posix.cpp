#include "platform/file_services.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services_host.h"
#include "platform/host_file_posix.h"
#include "platform/sharing.h"

namespace plat {

int FileServices::Open(const ShortString& path, OpenMode mode, DosFile& file) const {
  if (file.IsOpen()) file.Close();
  // A write-only open is readable on the host, so that it can hold the
  // shared locks of the sharing rules.
  const int flags = mode.writes() ? O_RDWR : O_RDONLY;
  // The name as spelled is opened at once: the open's own status tells a
  // file from anything else, so a hit costs no stat before it. Anything but
  // a file is let go unread (opened without waiting, so that a FIFO does not
  // hold the open); a miss resolves the name case-insensitively.
  ResolvedPath r;
  if (int e = SpelledHostPath(page_, path, r)) return e;
  int fd = r.isRoot ? -1 : Host().open(r.host.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {  // missing in this spelling, or not a file to open: the lookup tells
    if (int e = ResolveDosPath(page_, path, PathNeed::kOpening, r)) return e;
    if (!r.st.IsFile() || (mode.writes() && (r.drive->readOnly || r.st.IsReadOnlyFile()))) return kAccessDenied;
    fd = Host().open(r.host.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) return HostError(errno);
  }
  FileStatus st;
  if (StatOpenFile(fd, st) != 0 || !st.IsFile() || (mode.writes() && (r.drive->readOnly || st.IsReadOnlyFile())) ||
      AcquireSharing(fd, mode, r.host) != kOk) {
    Host().close(fd);
    return kAccessDenied;
  }
  file.Adopt(fd, mode, r.host);
  return kOk;
}

int FileServices::CreateFile(const ShortString& path, OpenMode mode, DosFile& file, Existing existing) const {
  if (file.IsOpen()) file.Close();
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kCreating, r)) return e;
  if (r.drive->readOnly) return kAccessDenied;
  const bool mustBeNew = existing == Existing::kRefused;
  if (r.exists && mustBeNew) return kFileExists;  // in any spelling
  if (r.exists && (!r.st.IsFile() || r.st.IsReadOnlyFile())) return kAccessDenied;
  const bool program = IsProgramName(r.host);
  const int fd = Host().open(r.host.c_str(), O_RDWR | O_CREAT | (mustBeNew ? O_EXCL : 0), program ? 0777 : 0666);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : HostError(errno);
  FileStatus st;
  // The sharing rules are checked before the file is emptied, and for a
  // write whatever access was asked for, since emptying is one: a denied
  // create leaves another program's file as it was. An empty file is not
  // truncated: ext4 takes a truncate to nothing as a file being replaced
  // and pushes its new content to the disk as it is closed.
  const bool empties = existing == Existing::kEmptied;
  const OpenMode writing(mode.writes() || !empties ? mode.access() : Access::kReadWrite, mode.sharing());
  if (mustBeNew) {  // what this open made is a file, and empty: nothing to ask the host
    if (AcquireSharing(fd, writing, r.host) != kOk) {
      Host().close(fd);
      return kAccessDenied;
    }
  } else if (int e = ShareOrClose(fd, writing, r.host, st)) {
    return e;
  }
  if ((empties && st.size != 0 && Host().ftruncate(fd, 0) != 0) ||
      (program && r.exists && empties && Host().fchmod(fd, st.mode | (0111 & ~Umask())) != 0)) {
    const int e = HostError(errno, IoDirection::kWrite);
    Host().close(fd);
    return e;
  }
  file.Adopt(fd, mode, r.host);
  return kOk;
}

int HostDeleteFile(const std::string& hostPath) {
  return Host().unlink(hostPath.c_str()) != 0 ? HostError(errno) : kOk;
}

int HostRename(CodePage page, const ResolvedPath& source, const ResolvedPath& target, const ShortString& to) {
  // A change of letter case only is fine; another file under the name is not.
  if (target.exists && !SameFile(target.st, source.st)) return kAccessDenied;
  std::string hostTarget = target.host;
  if (target.exists) {
    // Same file under another spelling: rename to the spelling asked for.
    const std::string spelled = ToUtf8(page, to.view().substr(to.view().find_last_of("\\/:") + 1));
    hostTarget = JoinHostPath(target.hostParent, spelled);
  }
  return Host().rename(source.host.c_str(), hostTarget.c_str()) != 0 ? HostError(errno) : kOk;
}

int HostMakeDirectory(const std::string& hostPath) {
  return Host().mkdir(hostPath.c_str(), 0777) != 0 ? HostError(errno) : kOk;
}

int HostRemoveDirectory(const std::string& hostPath) {
  return Host().rmdir(hostPath.c_str()) != 0 ? HostError(errno) : kOk;
}

int HostFreeSpace(const std::string& hostRoot, std::int64_t& bytes) {
  struct statvfs st {};
  if (Host().statvfs(hostRoot.c_str(), &st) != 0) return HostError(errno);
  bytes = static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
  return kOk;
}

}  // namespace plat
