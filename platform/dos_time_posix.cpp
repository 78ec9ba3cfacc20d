#include "platform/dos_time.h"

#include <ctime>

#include "platform/clock.h"

namespace plat {

std::uint32_t DosTimeFromHost(std::int64_t hostTime) {
  const auto t = static_cast<std::time_t>(hostTime);
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr || local.tm_year < 80) return PackDosTime(DateTimeFields{});
  if (local.tm_year > 207) return PackDosTime(DateTimeFields{2107, 12, 31, 23, 59, 58});
  const LocalTime l = LocalTimeOf(local, 0);
  return PackDosTime(DateTimeFields{l.year, l.month, l.day, l.hour, l.minute, l.second});
}

std::optional<std::int64_t> HostTimeFromDos(std::uint32_t packed) {
  const DateTimeFields f = UnpackDosTime(packed);
  if (!IsDate(f)) return std::nullopt;
  struct tm local {};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  local.tm_isdst = -1;
  // mktime looks at the time zone file on every call (a stat of
  // /etc/localtime), and a copy sets a stamp on every file. Away from a
  // change of the zone's offset the local time has exactly one host time,
  // which the offset that localtime_r gives (from the zone read once) finds;
  // near a change, where a time may be missing or twice, mktime decides as
  // it always did.
  struct tm asUtc = local;
  const std::time_t fieldsAsUtc = ::timegm(&asUtc);
  std::time_t guess = fieldsAsUtc;
  struct tm seen {};
  for (int i = 0; i < 2; ++i) {
    if (::localtime_r(&guess, &seen) == nullptr) return ::mktime(&local);
    guess = fieldsAsUtc - seen.tm_gmtoff;
  }
  const bool sameFields = ::localtime_r(&guess, &seen) != nullptr && seen.tm_year == local.tm_year &&
                          seen.tm_mon == local.tm_mon && seen.tm_mday == local.tm_mday &&
                          seen.tm_hour == local.tm_hour && seen.tm_min == local.tm_min && seen.tm_sec == local.tm_sec;
  auto sameOffsetAt = [&](std::time_t t) {
    struct tm other {};
    return ::localtime_r(&t, &other) != nullptr && other.tm_gmtoff == seen.tm_gmtoff;
  };
  constexpr std::time_t kDay = 24 * 60 * 60;
  if (sameFields && sameOffsetAt(guess - kDay) && sameOffsetAt(guess + kDay)) return guess;
  return ::mktime(&local);
}

}  // namespace plat
