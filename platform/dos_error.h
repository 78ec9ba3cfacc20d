// I/O codes of the DOS and Pascal run time, the one currency of failure in the
// layer. Every host failure reaches programs through DosErrorFromHost.
#pragma once

namespace plat {

enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,      // also a sharing conflict and a write-protected medium
  kInvalidHandle = 6,
  kInvalidData = 13,      // a value the call cannot take, such as a time stamp that is no date
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kFileExists = 80,
  kReadFault = 100,       // a read failed, or read past the end of a typed file
  kWriteFault = 101,      // a write failed or took fewer bytes (full disk)
  kFileNotAssigned = 102,
  kFileNotOpen = 103,
  kFileNotOpenForInput = 104,
  kFileNotOpenForOutput = 105,
  kDriveNotReady = 152,
};

// What the failing host call was doing: an EIO means a read fault on a read
// and a write fault on a write.
enum class IoDirection { kOther, kRead, kWrite };

// The DOS code of a host failure: an errno on POSIX, a GetLastError() code on
// Win32 (dos_error_posix.cpp, dos_error_win32.cpp).
int DosErrorFromHost(unsigned long error, IoDirection direction = IoDirection::kOther);

}  // namespace plat
