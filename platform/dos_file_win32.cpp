// The host's calls of an open file on Win32.
#include <algorithm>

#include "platform/dos_file.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

// The most one ReadFile or WriteFile is asked to move.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// Win32 has two codes for a full disk; Write must know both to answer with a short count instead
// of an error.
bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

}  // namespace

int DosFile::ReadSome(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.reads()) return kAccessDenied;
  DWORD n = 0;
  // The count is a DWORD: a size of exactly 4 GiB would be cut to 0 and look like the end of the
  // file. Capped, it asks for 1 GiB, and Read comes back for the rest.
  if (!Host().ReadFile(HandleOf(handle_), buffer, static_cast<DWORD>(std::min(size, kLargestTransfer)), &n, nullptr))
    return LastError(IoDirection::kRead);
  got = n;
  return kOk;
}

int DosFile::Write(const void* buffer, std::size_t size, std::size_t& put) {
  put = 0;
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  const auto* in = static_cast<const char*>(buffer);
  // A buffer of 2.5 GiB goes out in three calls at least, of 1, 1 and 0.5 GiB; put counts what
  // earlier rounds wrote, also when a later one fails.
  while (put < size) {
    DWORD n = 0;
    if (!Host().WriteFile(HandleOf(handle_), in + put, static_cast<DWORD>(std::min(size - put, kLargestTransfer)), &n,
                          nullptr)) {
      const DWORD error = GetLastError();
      if (IsDiskFull(error)) return kOk;  // DOS reports a full disk as a short count
      return DosErrorFromHost(error, IoDirection::kWrite);
    }
    if (n == 0) break;
    put += n;
    writtenSinceTime_ = timeSet_;
  }
  return kOk;
}

// Win32 has no move of bytes between two open files inside the system: the
// copy reads and writes them.
int DosFile::MoveFrom(DosFile& source, std::size_t, std::size_t& moved) {
  moved = 0;
  // These checks come before the refusal, so that a closed file or a wrong mode gets its own code
  // and does not send the caller on to a read and a write.
  if (!IsOpen() || !source.IsOpen()) return kInvalidHandle;
  if (!mode_.writes() || !source.mode_.reads()) return kAccessDenied;
  return kNotSameDevice;
}

int DosFile::Seek(std::int64_t position) {
  if (!IsOpen()) return kInvalidHandle;
  if (position < 0) return kReadFault;
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!Host().SetFilePointerEx(HandleOf(handle_), to, nullptr, FILE_BEGIN)) return LastError();
  return kOk;
}

int DosFile::SeekToEnd(std::int64_t& size) {
  if (!IsOpen()) return kInvalidHandle;
  LARGE_INTEGER to, now;
  to.QuadPart = 0;
  if (!Host().SetFilePointerEx(HandleOf(handle_), to, &now, FILE_END)) return LastError();
  size = now.QuadPart;
  return kOk;
}

int DosFile::Position(std::int64_t& position) const {
  if (!IsOpen()) return kInvalidHandle;
  LARGE_INTEGER to, now;
  to.QuadPart = 0;
  // A move by 0 from the current place changes nothing and gives the position back in now.
  if (!Host().SetFilePointerEx(HandleOf(handle_), to, &now, FILE_CURRENT)) return LastError();
  position = now.QuadPart;
  return kOk;
}

int DosFile::Status(FileStatus& st) const {
  if (!IsOpen()) return kInvalidHandle;
  if (!StatOpenFile(HandleOf(handle_), st)) return LastError();
  return kOk;
}

int DosFile::Truncate() {
  if (!IsOpen()) return kInvalidHandle;
  if (!mode_.writes()) return kAccessDenied;
  // SetEndOfFile cuts at the handle's own position, so none is asked for first; a position past
  // the end lengthens the file.
  if (!Host().SetEndOfFile(HandleOf(handle_))) return LastError(IoDirection::kWrite);
  writtenSinceTime_ = timeSet_;
  return kOk;
}

int DosFile::ApplyTime() {
  const FILETIME written = FileTimeOf(hostTime_);
  // The null pointers leave the creation and access times as they are.
  if (!Host().SetFileTime(HandleOf(handle_), nullptr, nullptr, &written)) return LastError();
  return kOk;
}

int DosFile::CloseHost() {
  // The result is taken before the companion is let go, since the calls below may change the last
  // error. The order also matters to whoever waits for the mutex: the file is closed by the time
  // they get it.
  const int result = Host().CloseHandle(HandleOf(handle_)) ? kOk : LastError(IoDirection::kWrite);
  if (companion_ != kNoHostHandle) {
    // Only the thread that owns a mutex can release it, so a file with a companion must be closed
    // on the thread that took it.
    Host().ReleaseMutex(HandleOf(companion_));
    Host().CloseHandle(HandleOf(companion_));
    companion_ = kNoHostHandle;
  }
  return result;
}

}  // namespace plat
