/*
 * Turns a saved errno value into the DOS code the layer returns: errors that name their cause have
 * a case of their own, the others go by the direction.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace plat {

int DosErrorFromHost(unsigned long hostError, IoDirection direction) {
  const int error = static_cast<int>(hostError);
  switch (error) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EBUSY: case ETXTBSY: case EISDIR:
    case ENOTEMPTY: case EAGAIN: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case EEXIST: return kFileExists;
    case ENOSPC: case EDQUOT: case EFBIG: return kWriteFault;
    case ENXIO: case ENODEV: case ENOMEDIUM: return kDriveNotReady;
    // EIO does not tell which way the bytes went: it becomes kReadFault from a read, kWriteFault
    // from a write.
    case EIO:
    default:
      if (direction == IoDirection::kWrite) return kWriteFault;
      if (direction == IoDirection::kRead) return kReadFault;
      return kAccessDenied;
  }
}

}  // namespace plat
