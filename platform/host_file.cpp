#include "platform/host_file.h"

#include <sys/stat.h>

#include "platform/sharing.h"

namespace plat {

mode_t Umask() {
  // The host has no call that only reads it.
  const mode_t mask = Host().umask(022);
  Host().umask(mask);
  return mask;
}

int ShareOrClose(int fd, OpenMode mode, const std::string& hostPath, struct stat& st) {
  if (Host().fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && AcquireSharing(fd, mode, hostPath) == kOk) return kOk;
  Host().close(fd);
  return kAccessDenied;
}

}  // namespace plat
