// DOS time stamps on Win32: the host time read in the system's time zone as
// it was on that date (daylight saving time of the date, not of today).
#include <windows.h>

#include "platform/dos_time.h"
#include "platform/win32_host.h"

namespace plat {

std::uint32_t DosTimeFromHost(std::int64_t t) {
  const FILETIME written = FileTimeOf(t);
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&written, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      local.wYear < 1980)
    return PackDosTime(DateTimeFields{});
  if (local.wYear > 2107) return PackDosTime(DateTimeFields{2107, 12, 31, 23, 59, 58});
  return PackDosTime(DateTimeFields{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

std::optional<std::int64_t> HostTimeFromDos(std::uint32_t packed) {
  const DateTimeFields f = UnpackDosTime(packed);
  if (!IsDate(f)) return std::nullopt;
  SYSTEMTIME local{};
  local.wYear = f.year;
  local.wMonth = f.month;
  local.wDay = f.day;
  local.wHour = f.hour;
  local.wMinute = f.minute;
  local.wSecond = f.second;
  SYSTEMTIME utc;
  FILETIME time;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &time)) return std::nullopt;
  return UnixSeconds(time);
}

}  // namespace plat
