/*
 * Supplies local time, a millisecond tick and sleeping from the host's POSIX calls, unless
 * SetClock has put another Clock in place. GetClock decides at each call, so a reference kept from
 * before a change still leads to the earlier clock. An injected clock is not owned and must live
 * until it is replaced.
 */
#include "platform/clock.h"

#include <time.h>

namespace plat {
namespace {

class HostClock : public Clock {
 public:
  LocalTime Now() override {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local {};
    ::localtime_r(&ts.tv_sec, &local);
    // Nanoseconds become whole hundredths, cut off and not rounded: 987,654,321 gives 98.
    return LocalTimeOf(local, static_cast<std::uint16_t>(ts.tv_nsec / 10'000'000));
  }

  std::uint32_t TickMs() override {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and the cast keeps the low 32, which gives the wrap after about
    // 49.7 days. The monotonic clock is used because setting the host's time does not make it
    // jump.
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(ts.tv_sec) * 1000ULL +
                                      static_cast<unsigned long long>(ts.tv_nsec) / 1'000'000ULL);
  }

  void Sleep(std::uint32_t ms) override {
    struct timespec ts {};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
    // A signal ends nanosleep early and leaves the remaining time in ts, so the next round sleeps
    // only the rest.
    while (::nanosleep(&ts, &ts) != 0) {
    }
  }
};

HostClock& TheHostClock() {
  static HostClock clock;
  return clock;
}

Clock* g_clock = nullptr;

}  // namespace

LocalTime LocalTimeOf(const std::tm& t, std::uint16_t hundredths) {
  LocalTime local;
  local.year = static_cast<std::uint16_t>(t.tm_year + 1900);
  local.month = static_cast<std::uint16_t>(t.tm_mon + 1);
  local.day = static_cast<std::uint16_t>(t.tm_mday);
  local.dayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
  local.hour = static_cast<std::uint16_t>(t.tm_hour);
  local.minute = static_cast<std::uint16_t>(t.tm_min);
  local.second = static_cast<std::uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
  local.hundredths = hundredths;
  return local;
}

Clock& GetClock() { return g_clock != nullptr ? *g_clock : TheHostClock(); }
void SetClock(Clock* clock) { g_clock = clock; }

}  // namespace plat
