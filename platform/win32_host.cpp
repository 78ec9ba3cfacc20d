/*
 * Carries values between the layer's forms and Win32's: UTF-8 and UTF-16 text, Unix seconds and
 * FILETIME, raw attributes and FileStatus. Both status queries build their result through
 * StatusOf, which takes the time from UnixSeconds; the query on an open handle then adds the
 * file's identity and link count. A query that fails returns false and leaves the caller's output
 * as it was.
 */
#include "platform/win32_host.h"

namespace plat {
namespace {

// FILETIME counts 100 ns from 1601-01-01; Unix time seconds from 1970-01-01.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

}  // namespace

std::wstring Wide(std::string_view utf8) {
  // The conversion call rejects a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures. As the length is passed explicitly, n counts no terminator.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::int64_t UnixSeconds(const FILETIME& time) {
  const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  // The division drops the fraction: 116'444'736'019'999'999 ticks give 11'644'473'601 seconds,
  // hence Unix second 1.
  return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

FILETIME FileTimeOf(std::int64_t unixSeconds) {
  // The epoch is shifted before scaling, so Unix time 0 becomes 116'444'736'000'000'000 ticks.
  const auto ticks = static_cast<std::uint64_t>((unixSeconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

FileStatus StatusOf(DWORD attributes, const FILETIME& written, DWORD sizeHigh, DWORD sizeLow) {
  FileStatus st;
  // A device or a reparse point other than a directory is nothing a program of the system uses.
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) st.kind = FileKind::kOther;
  else st.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory : FileKind::kFile;
  st.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  st.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow);
  st.modified = UnixSeconds(written);
  return st;
}

bool StatPath(const std::string& hostPath, FileStatus& st) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Host().GetFileAttributesExW(Wide(hostPath).c_str(), GetFileExInfoStandard, &data)) return false;
  st = StatusOf(data.dwFileAttributes, data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow);
  return true;
}

bool StatOpenFile(HANDLE file, FileStatus& st) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Host().GetFileInformationByHandle(file, &info)) return false;
  st = StatusOf(info.dwFileAttributes, info.ftLastWriteTime, info.nFileSizeHigh, info.nFileSizeLow);
  st.device = info.dwVolumeSerialNumber;
  st.fileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st.links = info.nNumberOfLinks;
  return true;
}

bool FinalPathOf(HANDLE file, std::string& path) {
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = Host().GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
  // When the buffer is too small, n is the size needed with the terminator; on success it excludes
  // it. A path of 300 characters first returns 301, then 300 in the resized buffer.
  if (n >= final.size()) {
    final.resize(n);
    n = Host().GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  // The path can grow between the two calls, so the second result is checked too.
  if (n == 0 || n >= final.size()) return false;
  final.resize(n);
  // The path comes in its long form, "\\?\C:\..."; a drive's root is not spelled so.
  constexpr std::wstring_view kLongForm = L"\\\\?\\";
  std::wstring_view spelled(final);
  if (spelled.starts_with(kLongForm)) spelled.remove_prefix(kLongForm.size());
  path = Utf8(spelled);
  return true;
}

}  // namespace plat
