#include "platform/host_file.h"

#include <sys/stat.h>

#include "platform/sharing.h"

namespace plat {

mode_t Umask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

int ShareOrClose(int fd, OpenMode mode, const std::string& hostPath, struct stat& st) {
  if (Host().fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && AcquireSharing(fd, mode, hostPath) == kOk) return kOk;
  Host().close(fd);
  return kAccessDenied;
}

}  // namespace plat
