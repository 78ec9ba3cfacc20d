/*
 * Checks date fields against the calendar before a stamp becomes a host time.
 */
#include "platform/dos_time.h"

namespace plat {

bool IsDate(const DateTimeFields& f) {
  static constexpr std::uint16_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (f.month < 1 || f.month > 12 || f.hour > 23 || f.minute > 59 || f.second > 59) return false;
  const bool leap = f.year % 4 == 0 && (f.year % 100 != 0 || f.year % 400 == 0);
  // The month check above keeps this index within the table.
  return f.day >= 1 && f.day <= kDaysInMonth[f.month - 1] + (f.month == 2 && leap ? 1 : 0);
}

}  // namespace plat
