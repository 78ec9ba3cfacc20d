// What the POSIX divisions of the file services share over the host: a
// descriptor closed at the end of its scope, the layer's status of a host
// file, the umask, and the sharing step of an open.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/file_status.h"
#include "platform/host_calls_posix.h"
#include "platform/open_mode.h"

namespace plat {

// A host descriptor of the services' own, closed at the end of the scope.
class HostFd {
 public:
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd() {
    if (fd_ >= 0) Host().close(fd_);
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The layer's status of a host status. The read-only attribute of a file is
// its owner's write bit.
inline FileStatus StatusOf(const struct stat& st) {
  FileStatus status;
  status.kind = S_ISREG(st.st_mode) ? FileKind::kFile : S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
  status.readOnly = (st.st_mode & S_IWUSR) == 0;
  status.mode = st.st_mode & 07777;
  status.size = st.st_size;
  status.modified = st.st_mtim.tv_sec;
  status.device = st.st_dev;
  status.fileId = st.st_ino;
  status.links = static_cast<std::uint32_t>(st.st_nlink);
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

// The status of a path (links followed) or of an open file: 0, or -1 with errno set.
inline int StatPath(const char* path, FileStatus& status) {
  struct stat st {};
  if (Host().stat(path, &st) != 0) return -1;
  status = StatusOf(st);
  return 0;
}
inline int StatOpenFile(int fd, FileStatus& status) {
  struct stat st {};
  if (Host().fstat(fd, &st) != 0) return -1;
  status = StatusOf(st);
  return 0;
}

inline int HostError(int err, IoDirection direction = IoDirection::kOther) { return DosErrorFromHost(err, direction); }

// The process's umask.
mode_t Umask();

// Takes the sharing locks of an open that has its descriptor; a denied open,
// or one of something that is no longer a regular file, gives its descriptor
// back. st receives the open file's status.
int ShareOrClose(int fd, OpenMode mode, const std::string& hostPath, FileStatus& st);

}  // namespace plat
