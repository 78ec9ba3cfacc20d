#include "platform/dos_time.h"

#include "platform/clock.h"

namespace plat {

std::uint32_t DosTimeFromHost(std::time_t t) {
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80) return PackDosTime(DateTimeFields{});
  if (local.tm_year > 207) return PackDosTime(DateTimeFields{2107, 12, 31, 23, 59, 58});
  const LocalTime l = LocalTimeOf(local, 0);
  return PackDosTime(DateTimeFields{l.year, l.month, l.day, l.hour, l.minute, l.second});
}

std::time_t HostTimeFromDos(std::uint32_t packed) {
  const DateTimeFields f = UnpackDosTime(packed);
  struct tm local {};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  local.tm_isdst = -1;
  return ::mktime(&local);
}

}  // namespace plat
