// What the divisions of the file services share over the host: a descriptor
// closed at the end of its scope, the read-only rule, the umask, and the
// sharing step of an open.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/host_calls.h"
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

// The read-only attribute of a file is its owner's write bit.
inline bool IsReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

inline int HostError(int err, IoDirection direction = IoDirection::kOther) { return DosErrorFromErrno(err, direction); }

// The process's umask.
mode_t Umask();

// Takes the sharing locks of an open that has its descriptor; a denied open,
// or one of something that is no longer a regular file, gives its descriptor
// back. st receives the open file's status.
int ShareOrClose(int fd, OpenMode mode, const std::string& hostPath, struct stat& st);

}  // namespace plat
