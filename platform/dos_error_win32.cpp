/*
 * Turns a Win32 error code into the DOS code the layer returns, folding the system's many path and
 * access errors into a few; a code without a case goes by the direction of the transfer.
 */
#include <windows.h>

#include "platform/dos_error.h"

namespace plat {

int DosErrorFromHost(unsigned long error, IoDirection direction) {
  switch (error) {
    case ERROR_SUCCESS: return kOk;
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: case ERROR_DIRECTORY: case ERROR_FILENAME_EXCED_RANGE: case ERROR_BAD_PATHNAME:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_WRITE_PROTECT:
    case ERROR_DIR_NOT_EMPTY: case ERROR_CURRENT_DIRECTORY: case ERROR_BUSY: case ERROR_NOT_SUPPORTED:
      return kAccessDenied;
    case ERROR_INVALID_HANDLE: return kInvalidHandle;
    case ERROR_NOT_SAME_DEVICE: return kNotSameDevice;
    case ERROR_NO_MORE_FILES: return kNoMoreFiles;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return kFileExists;
    // A full disk is kWriteFault here whatever the direction; DosFile::Write catches both
    // disk-full codes before it asks for a mapping.
    case ERROR_HANDLE_DISK_FULL: case ERROR_DISK_FULL: case ERROR_WRITE_FAULT: return kWriteFault;
    case ERROR_READ_FAULT: case ERROR_CRC: return kReadFault;
    case ERROR_NOT_READY: case ERROR_NO_MEDIA_IN_DRIVE: return kDriveNotReady;
    // ERROR_GEN_FAILURE, for one, has no case: a read gets kReadFault, a call that neither reads
    // nor writes kAccessDenied.
    default:
      if (direction == IoDirection::kWrite) return kWriteFault;
      if (direction == IoDirection::kRead) return kReadFault;
      return kAccessDenied;
  }
}

}  // namespace plat
