// The clock of the layer: local date, time of day with hundredths, and a
// millisecond tick. Everything that reads the time or sleeps does it here, so
// that unit tests can inject a clock of their own (tests of whole programs run
// them under faketime instead). A clock never stands still: an injected clock
// must move on by itself, or waits that loop on it would never end.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat {

struct LocalTime {
  std::uint16_t year = 1980, month = 1, day = 1;        // date
  std::uint16_t dayOfWeek = 0;                          // 0 = Sunday
  std::uint16_t hour = 0, minute = 0, second = 0;       // time of day
  std::uint16_t hundredths = 0;                         // 0..99
};

// The fields of a broken-down host time; a leap second reads as second 59.
LocalTime LocalTimeOf(const std::tm& t, std::uint16_t hundredths);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds since some start, wrapping at 2^32 as GetTickCount does.
  virtual std::uint32_t TickMs() = 0;
  // Gives the processor up for about ms milliseconds.
  virtual void Sleep(std::uint32_t ms) = 0;
};

Clock& GetClock();
// The host's own clock (clock_posix.cpp, clock_win32.cpp).
Clock& HostClock();
// Replaces the clock (null: the host's again). Tests only.
void SetClock(Clock* clock);

}  // namespace plat
