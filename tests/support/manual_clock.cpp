/*
 * Keeps simulated time as a start instant plus elapsed milliseconds, from which the calendar time
 * is worked out; the tick adds the same elapsed time to a base of its own, so a sleep or a reading
 * of either moves both. The constructor registers the object through plat::SetClock and the
 * destructor sets null there, not the clock that was set before, so only one should live at a
 * time.
 */
#include "tests/support/manual_clock.h"

#include <chrono>

namespace testing_support {
namespace {

using std::chrono::milliseconds;
using Instant = std::chrono::sys_time<milliseconds>;

// The calendar arithmetic only: the clock's times are local ones, and no
// time zone is involved.
Instant InstantOf(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
                  std::uint16_t second, std::uint16_t hundredths) {
  const std::chrono::sys_days date = std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                                 std::chrono::day(day));
  return date + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second) +
         milliseconds(hundredths * 10);
}

}  // namespace

ManualClock::ManualClock(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                         std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths)
    : startEpochMs_(InstantOf(year, month, day, hour, minute, second, hundredths).time_since_epoch().count()) {
  plat::SetClock(this);
}

ManualClock::~ManualClock() { plat::SetClock(nullptr); }

plat::LocalTime ManualClock::Now() {
  // The time is taken before the reading's own millisecond is added, so a first reading gives the
  // exact start.
  const Instant now{milliseconds(startEpochMs_ + static_cast<std::int64_t>(elapsedMs_))};
  Advance(1);
  // floor leaves a time of day from 0 up, even for dates before 1970.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(now - day);
  plat::LocalTime local;
  local.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  local.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  local.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
  // c_encoding counts from 0 for Sunday.
  local.dayOfWeek = static_cast<std::uint16_t>(std::chrono::weekday(day).c_encoding());
  local.hour = static_cast<std::uint16_t>(time.hours().count());
  local.minute = static_cast<std::uint16_t>(time.minutes().count());
  local.second = static_cast<std::uint16_t>(time.seconds().count());
  local.hundredths = static_cast<std::uint16_t>(time.subseconds().count() / 10);
  return local;
}

std::uint32_t ManualClock::TickMs() {
  // The sum wraps at 32 bits: right after SetTick(0xFFFFFFFF) this reading gives that value and
  // the next one 0.
  const auto tick = static_cast<std::uint32_t>(tickBase_ + elapsedMs_);
  Advance(1);
  return tick;
}

}  // namespace testing_support
