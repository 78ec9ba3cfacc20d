/*
 * Keeps time as a fixed start plus elapsedMs_, which both readings and Sleep move on. The
 * constructor registers the object with the platform layer and the destructor clears that.
 */
#include "tests/support/manual_clock.h"

#include <ctime>

namespace testing_support {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01, era 4 gives 584388 and doe is 135080;
  // their sum, 719468, is subtracted to give 0.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

ManualClock::ManualClock(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                         std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths)
    : startEpochMs_((DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000 +
                    hundredths * 10) {
  plat::SetClock(this);
}

ManualClock::~ManualClock() { plat::SetClock(nullptr); }

plat::LocalTime ManualClock::Now() {
  const std::int64_t ms = startEpochMs_ + static_cast<std::int64_t>(elapsedMs_);
  Advance(1);
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  struct tm t {};
  ::gmtime_r(&seconds, &t);  // the calendar arithmetic only: no time zone is involved
  return plat::LocalTimeOf(t, static_cast<std::uint16_t>((ms % 1000) / 10));
}

std::uint32_t ManualClock::TickMs() {
  // The cast wraps the tick at 32 bits; the wrapping subtraction in SetTick cancels elapsedMs_, so
  // the next reading is the tick set.
  const auto tick = static_cast<std::uint32_t>(tickBase_ + elapsedMs_);
  Advance(1);
  return tick;
}

}  // namespace testing_support
