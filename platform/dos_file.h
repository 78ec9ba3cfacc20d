// An open file of the DOS and Win32 file services (a handle). Every
// operation returns 0 or a DOS code. Closing it, or the end of the process,
// releases its sharing locks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_status.h"
#include "platform/host_handle.h"
#include "platform/open_mode.h"

namespace plat {

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool IsOpen() const { return handle_ != kNoHostHandle; }
  OpenMode mode() const { return mode_; }
  const std::string& hostPath() const { return hostPath_; }

  // Reads up to size bytes; got < size only at the end of the file.
  int Read(void* buffer, std::size_t size, std::size_t& got);
  // Reads what one read of the host gives, up to size bytes: got == 0 only
  // at the end of the file. For a reader that reads on until it gets 0, and
  // so needs no second read to learn that a short one ended the file.
  int ReadSome(void* buffer, std::size_t size, std::size_t& got);
  // Writes size bytes; put < size with result 0 means the disk is full, as
  // DOS reports it.
  int Write(const void* buffer, std::size_t size, std::size_t& put);
  // Moves up to size bytes of source, from its position, to this file at its
  // position inside the host, so that they never pass through the program;
  // both positions advance. moved < size with 0 only at the end of source.
  // kNotSameDevice, with nothing moved, where the host cannot move bytes
  // between these two files so (another file system, an old kernel, a file
  // system that refuses): a read and a write must. Any other failure comes
  // with the bytes moved before it; the host does not say whether reading or
  // writing failed (a full disk is one), which a read and a write of the
  // same bytes tell.
  int MoveFrom(DosFile& source, std::size_t size, std::size_t& moved);
  int Seek(std::int64_t position);
  // Moves to the end of the file, whose size size receives.
  int SeekToEnd(std::int64_t& size);
  int Position(std::int64_t& position) const;
  int Size(std::int64_t& size) const;
  // The status of the open file (its mode, say), without a walk of its path.
  int Status(FileStatus& st) const;
  // Cuts the file at the current position.
  int Truncate();
  // The last-write time as a DOS time stamp.
  int GetTime(std::uint32_t& dosTime) const;
  // Sets the last-write time; it holds also when the file is written again
  // before it is closed, as DOS applies it at the close. A stamp that is no
  // date is refused with 13 and changes nothing.
  int SetTime(std::uint32_t dosTime);
  int Close();

 private:
  friend class FileServices;
  // Takes over a host file that an open of the services made.
  void Adopt(HostHandle handle, OpenMode mode, const std::string& hostPath) {
    handle_ = handle;
    mode_ = mode;
    hostPath_ = hostPath;
    timeSet_ = writtenSinceTime_ = false;
  }
  int ApplyTime();
  // Closes the host's handle, and the companion (dos_file_posix.cpp,
  // dos_file_win32.cpp): 0 or the DOS code.
  int CloseHost();

  HostHandle handle_ = kNoHostHandle;  // the host's open file
  // A second host object the open holds with the file, released once the
  // file is closed: on Win32 the guard of a rewrite (file_replace_win32.cpp).
  HostHandle companion_ = kNoHostHandle;
  OpenMode mode_;                 // access and sharing of the open
  std::string hostPath_;          // for reports and for the host-path queries
  bool timeSet_ = false;          // SetTime was called
  bool writtenSinceTime_ = false;  // a write or truncation came after SetTime
  std::int64_t hostTime_ = 0;     // the host time of the stamp SetTime gave, seconds since 1970 UTC
};

}  // namespace plat
