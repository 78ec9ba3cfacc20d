/*
 * Carries out an open file's operations on descriptors, through the calls of Host(), and maps
 * errno when one fails. The public operations refuse a closed file, and those that move or cut
 * bytes also a wrong access mode, before the host is asked; ApplyTime and CloseHost leave that
 * check to SetTime and Close. Changes to the contents after a SetTime are noted, so that Close
 * sets the stamp once more.
 */
#include "platform/dos_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/host_file_posix.h"

namespace plat {
namespace {

// The descriptor of an open file: a POSIX build's handles are descriptors.
inline int Descriptor(HostHandle handle) { return static_cast<int>(handle); }

}  // namespace

int DosFile::ReadSome(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.reads()) return kAccessDenied;
  for (;;) {
    const ssize_t n = Host().read(Descriptor(handle_), buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return kOk;
    }
    // A signal that interrupts the read before any byte came only repeats it. A short count is
    // passed on as it is, and Read asks again for the rest.
    if (errno != EINTR) return DosErrorFromHost(errno, IoDirection::kRead);
  }
}

int DosFile::Write(const void* buffer, std::size_t size, std::size_t& put) {
  put = 0;
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  const auto* in = static_cast<const char*>(buffer);
  // The host may take less than it is offered: of 100 bytes it may take 60, and the next round
  // offers 40 from in + put.
  while (put < size) {
    const ssize_t n = Host().write(Descriptor(handle_), in + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT) return kOk;  // DOS reports a full disk as a short count
      return DosErrorFromHost(errno, IoDirection::kWrite);
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
    // Without a SetTime before it this stays false, and Close leaves the host's own write time
    // alone.
    writtenSinceTime_ = timeSet_;
  }
  return kOk;
}

int DosFile::MoveFrom(DosFile& source, std::size_t size, std::size_t& moved) {
  moved = 0;
  if (!IsOpen() || !source.IsOpen()) return kInvalidHandle;
  if (!mode_.writes() || !source.mode_.reads()) return kAccessDenied;
  while (moved < size) {
    // The null offsets make the host use and advance the positions of both descriptors, so each
    // round asks only for what is left.
    const ssize_t n =
        Host().copy_file_range(Descriptor(source.handle_), nullptr, Descriptor(handle_), nullptr, size - moved, 0);
    if (n == 0) break;
    if (n > 0) {
      moved += static_cast<std::size_t>(n);
      writtenSinceTime_ = timeSet_;
      continue;
    }
    if (errno == EINTR) continue;
    // ENOSYS, EOPNOTSUPP and EINVAL have no case in DosErrorFromHost and would come out as
    // kWriteFault; the caller could not tell that a read and a write may still do it.
    const bool hostCannot = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
    if (hostCannot && moved == 0) return kNotSameDevice;
    return DosErrorFromHost(errno, IoDirection::kWrite);
  }
  return kOk;
}

int DosFile::Seek(std::int64_t position) {
  if (!IsOpen()) return kInvalidHandle;
  if (position < 0) return kReadFault;
  if (Host().lseek(Descriptor(handle_), static_cast<off_t>(position), SEEK_SET) < 0) return DosErrorFromHost(errno);
  return kOk;
}

int DosFile::SeekToEnd(std::int64_t& size) {
  if (!IsOpen()) return kInvalidHandle;
  const off_t end = Host().lseek(Descriptor(handle_), 0, SEEK_END);
  if (end < 0) return DosErrorFromHost(errno);
  size = end;
  return kOk;
}

int DosFile::Position(std::int64_t& position) const {
  if (!IsOpen()) return kInvalidHandle;
  const off_t p = Host().lseek(Descriptor(handle_), 0, SEEK_CUR);
  if (p < 0) return DosErrorFromHost(errno);
  position = p;
  return kOk;
}

int DosFile::Status(FileStatus& st) const {
  if (!IsOpen()) return kInvalidHandle;
  if (StatOpenFile(Descriptor(handle_), st) != 0) return DosErrorFromHost(errno);
  return kOk;
}

int DosFile::Truncate() {
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  std::int64_t position = 0;
  if (int e = Position(position)) return e;
  // ftruncate takes a length and ignores the descriptor's position, hence the query before it. A
  // position past the end lengthens the file: at 500 in a file of 200 bytes it grows to 500.
  if (Host().ftruncate(Descriptor(handle_), static_cast<off_t>(position)) != 0) return DosErrorFromHost(errno, IoDirection::kWrite);
  writtenSinceTime_ = timeSet_;
  return kOk;
}

int DosFile::ApplyTime() {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the last-write time changes.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<std::time_t>(hostTime_);
  times[1].tv_nsec = 0;
  if (Host().futimens(Descriptor(handle_), times) != 0) return DosErrorFromHost(errno);
  return kOk;
}

int DosFile::CloseHost() {
  // A host may report a failed write only at the close, so the error counts as one of writing.
  return Host().close(Descriptor(handle_)) == 0 ? kOk : DosErrorFromHost(errno, IoDirection::kWrite);
}

}  // namespace plat
