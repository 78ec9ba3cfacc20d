#include "platform/dos_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/host_calls.h"

namespace plat {

DosFile::~DosFile() {
  if (fd_ >= 0) Close();
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      mode_(other.mode_),
      hostPath_(std::move(other.hostPath_)),
      timeSet_(other.timeSet_),
      writtenSinceTime_(other.writtenSinceTime_),
      hostTime_(other.hostTime_) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) Close();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    hostPath_ = std::move(other.hostPath_);
    timeSet_ = other.timeSet_;
    writtenSinceTime_ = other.writtenSinceTime_;
    hostTime_ = other.hostTime_;
  }
  return *this;
}

int DosFile::Read(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  auto* out = static_cast<char*>(buffer);
  while (got < size) {
    std::size_t n = 0;
    if (int e = ReadSome(out + got, size - got, n)) return e;
    if (n == 0) break;
    got += n;
  }
  return kOk;
}

int DosFile::ReadSome(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return kInvalidHandle;
  if (!mode_.reads()) return kAccessDenied;
  for (;;) {
    const ssize_t n = Host().read(fd_, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return kOk;
    }
    if (errno != EINTR) return DosErrorFromErrno(errno, IoDirection::kRead);
  }
}

int DosFile::Write(const void* buffer, std::size_t size, std::size_t& put) {
  put = 0;
  if (fd_ < 0) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  const auto* in = static_cast<const char*>(buffer);
  while (put < size) {
    const ssize_t n = Host().write(fd_, in + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT) return kOk;  // DOS reports a full disk as a short count
      return DosErrorFromErrno(errno, IoDirection::kWrite);
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
    writtenSinceTime_ = timeSet_;
  }
  return kOk;
}

int DosFile::MoveFrom(DosFile& source, std::size_t size, std::size_t& moved) {
  moved = 0;
  if (fd_ < 0 || source.fd_ < 0) return kInvalidHandle;
  if (!mode_.writes() || !source.mode_.reads()) return kAccessDenied;
  while (moved < size) {
    const ssize_t n = Host().copy_file_range(source.fd_, nullptr, fd_, nullptr, size - moved, 0);
    if (n == 0) break;
    if (n > 0) {
      moved += static_cast<std::size_t>(n);
      writtenSinceTime_ = timeSet_;
      continue;
    }
    if (errno == EINTR) continue;
    const bool hostCannot = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
    if (hostCannot && moved == 0) return kNotSameDevice;
    return DosErrorFromErrno(errno, IoDirection::kWrite);
  }
  return kOk;
}

int DosFile::Seek(std::int64_t position) {
  if (fd_ < 0) return kInvalidHandle;
  if (position < 0) return kReadFault;
  if (Host().lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return kOk;
}

int DosFile::SeekToEnd(std::int64_t& size) {
  if (fd_ < 0) return kInvalidHandle;
  const off_t end = Host().lseek(fd_, 0, SEEK_END);
  if (end < 0) return DosErrorFromErrno(errno);
  size = end;
  return kOk;
}

int DosFile::Position(std::int64_t& position) const {
  if (fd_ < 0) return kInvalidHandle;
  const off_t p = Host().lseek(fd_, 0, SEEK_CUR);
  if (p < 0) return DosErrorFromErrno(errno);
  position = p;
  return kOk;
}

int DosFile::Size(std::int64_t& size) const {
  struct stat st {};
  if (int e = HostStatus(st)) return e;
  size = st.st_size;
  return kOk;
}

int DosFile::HostStatus(struct stat& st) const {
  if (fd_ < 0) return kInvalidHandle;
  if (Host().fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

int DosFile::Truncate() {
  if (fd_ < 0) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  std::int64_t position = 0;
  if (int e = Position(position)) return e;
  if (Host().ftruncate(fd_, static_cast<off_t>(position)) != 0) return DosErrorFromErrno(errno, IoDirection::kWrite);
  writtenSinceTime_ = timeSet_;
  return kOk;
}

int DosFile::GetTime(std::uint32_t& dosTime) const {
  struct stat st {};
  if (int e = HostStatus(st)) return e;
  dosTime = DosTimeFromHost(st.st_mtim.tv_sec);
  return kOk;
}

int DosFile::SetTime(std::uint32_t dosTime) {
  if (fd_ < 0) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  const std::optional<std::time_t> hostTime = HostTimeFromDos(dosTime);
  if (!hostTime) return kInvalidData;
  timeSet_ = true;
  writtenSinceTime_ = false;
  hostTime_ = *hostTime;
  return ApplyTime();
}

int DosFile::ApplyTime() {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = hostTime_;
  times[1].tv_nsec = 0;
  if (Host().futimens(fd_, times) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

int DosFile::Close() {
  if (fd_ < 0) return kInvalidHandle;
  // The stamp is set at once, so that it shows before the close; a write
  // since changed it, and the close sets it again, as DOS applies it then.
  int result = writtenSinceTime_ ? ApplyTime() : kOk;
  if (Host().close(fd_) != 0 && result == kOk) result = DosErrorFromErrno(errno, IoDirection::kWrite);
  fd_ = -1;
  timeSet_ = writtenSinceTime_ = false;
  return result;
}

}  // namespace plat
