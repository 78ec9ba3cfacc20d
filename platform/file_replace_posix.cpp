// Replacing a file's content in one step: the new content is written into a
// file of its own beside the old one, forced to the disk and renamed over it,
// so that at every moment the name holds the old or the new content in full.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/host_attributes_posix.h"
#include "platform/host_file_posix.h"
#include "platform/replacement_series.h"
#include "platform/sharing.h"

namespace plat {
namespace {


// The file a link names, where a replacement must go: a rename over the link
// would put a file in its place.
int FollowLink(const std::string& hostPath, std::string& real) {
  struct stat link {};
  real = hostPath;
  if (Host().lstat(hostPath.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return kOk;
  char* resolved = Host().realpath(hostPath.c_str(), nullptr);
  if (resolved == nullptr) return HostError(errno);
  real = resolved;
  std::free(resolved);
  return kOk;
}

std::string HostDirectoryOf(const std::string& hostFile) {
  const std::size_t slash = hostFile.rfind('/');
  return slash == 0 ? "/" : hostFile.substr(0, slash);
}

// Gives the replacement (fd, at hostPath) the owner, permissions and DOS
// attributes of the file it replaces (old, at oldHostPath), and the execute
// bits where the name asks for them, as a file emptied under it gets them.
// Execute bits of its own it keeps for those who may read the old file: a
// copied program stays one.
int TakeOverIdentity(int fd, const std::string& hostPath, const std::string& oldHostPath, const FileStatus& old) {
  FileStatus own;
  if (StatOpenFile(fd, own) != 0) return HostError(errno);
  // Only root may give a file away; anyone else's replacement stays theirs.
  if (Host().fchown(fd, old.owner, old.group) != 0 && errno != EPERM) return HostError(errno);
  const mode_t mode =
      old.mode | (IsProgramName(oldHostPath) ? 0111 & ~Umask() : 0) | (own.mode & ((old.mode & 0444) >> 2));
  if (Host().fchmod(fd, mode) != 0) return HostError(errno);
  FileStatus now;
  if (StatOpenFile(fd, now) != 0) return HostError(errno);
  const std::string oldName = oldHostPath.substr(oldHostPath.rfind('/') + 1);
  return SetHostAttributes(hostPath, now, HostAttributes(oldHostPath, oldName, old));
}

// Makes a rename in a directory durable. Best effort: when it fails the
// rename has been done all the same, and the replacement is no failure.
void SyncDirectory(const std::string& hostFile) {
  const HostFd fd(Host().open(HostDirectoryOf(hostFile).c_str(), O_RDONLY | O_DIRECTORY, 0));
  if (fd.get() >= 0) Host().fsync(fd.get());
}

// Renames the complete replacement (fd, at hostFrom) over hostTarget, which
// the caller holds against writers (old: its status; null when there is no
// file to replace).
int RenameOver(int fd, const std::string& hostFrom, const FileStatus* old, const std::string& hostTarget,
               Durability durability = Durability::kSurvivesCrash) {
  const bool forced = durability == Durability::kSurvivesCrash;
  if (old != nullptr)
    if (int e = TakeOverIdentity(fd, hostFrom, hostTarget, *old)) return e;
  if (forced && Host().fsync(fd) != 0) return HostError(errno, IoDirection::kWrite);
  if (Host().rename(hostFrom.c_str(), hostTarget.c_str()) != 0) return HostError(errno);
  if (forced) SyncDirectory(hostTarget);
  return kOk;
}

// Replaces the file a resolved path names by the open replacement fd: the old
// file is opened for writing, denying nothing, which is refused while another
// open denies writing, and held until the rename is done, so that no open can
// begin to deny it meanwhile.
int ReplaceResolved(int fd, const std::string& hostFrom, const ResolvedPath& target,
                    Durability durability = Durability::kSurvivesCrash) {
  if (target.drive->readOnly) return kAccessDenied;
  if (target.exists && (!target.st.IsFile() || target.st.IsReadOnlyFile())) return kAccessDenied;
  // Nothing there, or a link that leads nowhere: the replacement takes the name.
  if (!target.exists) return RenameOver(fd, hostFrom, nullptr, target.host, durability);
  std::string hostTarget;
  if (int e = FollowLink(target.host, hostTarget)) return e;
  const HostFd old(Host().open(hostTarget.c_str(), O_RDWR, 0));
  if (old.get() < 0) return HostError(errno);
  if (AcquireSharing(old.get(), OpenMode(Access::kWrite, Sharing::kDenyNone), hostTarget) != kOk)
    return kAccessDenied;
  FileStatus st;
  if (StatOpenFile(old.get(), st) != 0) return HostError(errno);
  return RenameOver(fd, hostFrom, &st, hostTarget, durability);
}

// Holds an open file of the series (fd, at hostPath) against every other
// open, true when nobody else holds it and it is still the one file under
// its name: nobody can take it over now, nor rename it away. Else fd is closed.
bool HoldLeftOver(int fd, const std::string& hostPath, FileStatus& st) {
  struct stat named {};
  if (ShareOrClose(fd, OpenMode(Access::kReadWrite, Sharing::kDenyAll), hostPath, st) != kOk) return false;
  if (st.links == 1 && Host().lstat(hostPath.c_str(), &named) == 0 && SameFile(st, StatusOf(named))) return true;
  Host().close(fd);
  return false;
}

// Takes one name of the series for a replacement: a new file, or one left by
// a program that ended before its replacement was done (no open holds it).
// Returns the descriptor, or -1 when the name is taken.
int TakeReplacementName(const std::string& hostPath, mode_t mode, int& error) {
  error = 0;
  bool leftOver = false;
  int fd = Host().open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (fd < 0 && errno == EEXIST) {
    leftOver = true;
    fd = Host().open(hostPath.c_str(), O_RDWR | O_NOFOLLOW, 0);
    if (fd < 0) return -1;  // a link, or a file of someone else's: not ours to take
  } else if (fd < 0) {
    error = errno;
    return -1;
  }
  FileStatus st;
  if (!HoldLeftOver(fd, hostPath, st)) return -1;
  if (leftOver && (Host().ftruncate(fd, 0) != 0 || Host().fchmod(fd, mode & ~Umask()) != 0)) {
    Host().close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int FileServices::Replace(const ShortString& from, const ShortString& to) const {
  ResolvedPath source;
  if (int e = ResolveDosPath(page_, from, PathNeed::kExisting, source)) return e;
  ResolvedPath target;
  if (int e = ResolveDosPath(page_, to, PathNeed::kParentExists, target)) return e;
  if (source.drive->readOnly || !source.st.IsFile() || source.st.IsReadOnlyFile()) return kAccessDenied;
  const HostFd replacement(Host().open(source.host.c_str(), O_RDONLY, 0));
  if (replacement.get() < 0) return HostError(errno);
  return ReplaceResolved(replacement.get(), source.host, target);
}

int FileServices::Replace(DosFile& replacement, const ShortString& to, Durability durability) const {
  if (!replacement.IsOpen()) return kInvalidHandle;
  ResolvedPath target;
  if (int e = ResolveDosPath(page_, to, PathNeed::kParentExists, target)) return e;
  NarrowForItsName(replacement);
  return ReplaceResolved(static_cast<int>(replacement.handle_), replacement.hostPath(), target, durability);
}

int FileServices::Replace(DosFile& replacement, DosFile& held) const {
  if (!replacement.IsOpen() || !held.IsOpen()) return kInvalidHandle;
  std::string hostTarget;
  if (int e = FollowLink(held.hostPath(), hostTarget)) return e;
  FileStatus old, named;
  if (StatOpenFile(static_cast<int>(held.handle_), old) != 0) return HostError(errno);
  // The hold keeps the rules' writers away, not a program outside them that
  // renamed the file meanwhile.
  if (StatPath(hostTarget.c_str(), named) != 0 || !SameFile(old, named) || old.IsReadOnlyFile())
    return kAccessDenied;
  NarrowForItsName(replacement);
  return RenameOver(static_cast<int>(replacement.handle_), replacement.hostPath(), &old, hostTarget);
}

int FileServices::OpenToReplace(const ShortString& path, DosFile& file) const {
  for (int attempt = 0; attempt < kReopenLimit; ++attempt) {
    if (file.IsOpen()) file.Close();
    ResolvedPath r;
    if (int e = ResolveDosPath(page_, path, PathNeed::kOpening, r)) return e;
    if (!r.st.IsFile() || r.drive->readOnly) return kAccessDenied;
    // Read access is all the hold needs on the host: the read-only attribute
    // is the caller's to clear before the replacement.
    const int fd = Host().open(r.host.c_str(), O_RDONLY, 0);
    if (fd < 0) return HostError(errno);
    FileStatus st, named;
    if (int e = ShareOrClose(fd, kHeldForReplace, r.host, st)) return e;
    file.Adopt(fd, OpenMode(Access::kRead, Sharing::kDenyWrite), r.host);
    // A rewrite that was done between the lookup and the hold has put
    // another file under the name: that one is the file to hold.
    if (StatPath(r.host.c_str(), named) == 0 && SameFile(st, named)) return kOk;
  }
  file.Close();
  return kAccessDenied;
}

int FileServices::CreateReplacement(const ShortString& target, std::string_view base, DosFile& file) const {
  if (file.IsOpen()) file.Close();
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, target, PathNeed::kParentExists, r)) return e;
  if (r.drive->readOnly) return kAccessDenied;
  std::string hostTarget = r.host;
  if (r.exists)
    if (int e = FollowLink(r.host, hostTarget)) return e;
  const std::string directory = HostDirectoryOf(hostTarget);
  // The replacement gets what a file created under the target's name gets.
  const mode_t mode = IsProgramName(r.host) ? 0777 : 0666;
  for (int n = 0; n < kReplacementNames; ++n) {
    const std::string hostPath = JoinHostPath(directory, ToUtf8(page_, ReplacementName(base, n)));
    int error = 0;
    const int fd = TakeReplacementName(hostPath, mode, error);
    if (error != 0) return HostError(error);
    if (fd >= 0) {
      file.Adopt(fd, OpenMode(Access::kReadWrite, Sharing::kDenyAll), hostPath);
      return kOk;
    }
  }
  return kAccessDenied;
}

int FileServices::DiscardReplacement(DosFile& replacement) const {
  if (!replacement.IsOpen()) return kInvalidHandle;
  const int e = Host().unlink(replacement.hostPath().c_str()) == 0 ? kOk : HostError(errno);
  replacement.Close();
  return e;
}

int FileServices::DeleteLeftOverReplacement(const ShortString& path, std::string_view base) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (r.drive->readOnly) return kAccessDenied;
  if (!IsReplacementName(r.host.substr(r.host.rfind('/') + 1), base)) return kAccessDenied;
  const int fd = Host().open(r.host.c_str(), O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) return HostError(errno);
  FileStatus st;
  if (!HoldLeftOver(fd, r.host, st)) return kAccessDenied;
  const int e = Host().unlink(r.host.c_str()) == 0 ? kOk : HostError(errno);
  Host().close(fd);
  return e;
}

}  // namespace plat
