// What an open file does alike on every host; the host's calls are in
// dos_file_posix.cpp and dos_file_win32.cpp.
#include "platform/dos_file.h"

#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_time.h"

namespace plat {

DosFile::~DosFile() {
  if (IsOpen()) Close();
}

DosFile::DosFile(DosFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHostHandle)),
      companion_(std::exchange(other.companion_, kNoHostHandle)),
      mode_(other.mode_),
      hostPath_(std::move(other.hostPath_)),
      timeSet_(other.timeSet_),
      writtenSinceTime_(other.writtenSinceTime_),
      hostTime_(other.hostTime_) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) Close();
    handle_ = std::exchange(other.handle_, kNoHostHandle);
    companion_ = std::exchange(other.companion_, kNoHostHandle);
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
    // The host may give fewer bytes than asked before the end, so only a read of 0 ends the loop
    // early. On an error, got still counts the bytes read before it.
    if (int e = ReadSome(out + got, size - got, n)) return e;
    if (n == 0) break;
    got += n;
  }
  return kOk;
}

int DosFile::Size(std::int64_t& size) const {
  FileStatus st;
  if (int e = Status(st)) return e;
  size = st.size;
  return kOk;
}

int DosFile::GetTime(std::uint32_t& dosTime) const {
  FileStatus st;
  if (int e = Status(st)) return e;
  dosTime = DosTimeFromHost(st.modified);
  return kOk;
}

int DosFile::SetTime(std::uint32_t dosTime) {
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  const std::optional<std::int64_t> hostTime = HostTimeFromDos(dosTime);
  if (!hostTime) return kInvalidData;
  timeSet_ = true;
  writtenSinceTime_ = false;
  hostTime_ = *hostTime;
  return ApplyTime();
}

int DosFile::Close() {
  if (!IsOpen()) return kInvalidHandle;
  // The stamp is set at once, so that it shows before the close; a write
  // since changed it, and the close sets it again, as DOS applies it then.
  int result = writtenSinceTime_ ? ApplyTime() : kOk;
  const int closed = CloseHost();
  if (result == kOk) result = closed;
  handle_ = kNoHostHandle;
  timeSet_ = writtenSinceTime_ = false;
  return result;
}

}  // namespace plat
