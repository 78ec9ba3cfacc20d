#include "platform/host_file_posix.h"

#include "platform/sharing.h"

namespace plat {

mode_t Umask() {
  // The host has no call that only reads it.
  const mode_t mask = Host().umask(022);
  Host().umask(mask);
  return mask;
}

int ShareOrClose(int fd, OpenMode mode, const std::string& hostPath, FileStatus& st) {
  if (StatOpenFile(fd, st) == 0 && st.IsFile() && AcquireSharing(fd, mode, hostPath) == kOk) return kOk;
  Host().close(fd);
  return kAccessDenied;
}

}  // namespace plat
