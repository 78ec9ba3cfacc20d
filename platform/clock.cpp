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
    LocalTime t;
    t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    t.day = static_cast<std::uint16_t>(local.tm_mday);
    t.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    t.hour = static_cast<std::uint16_t>(local.tm_hour);
    t.minute = static_cast<std::uint16_t>(local.tm_min);
    t.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.hundredths = static_cast<std::uint16_t>(ts.tv_nsec / 10'000'000);
    return t;
  }

  std::uint32_t TickMs() override {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(ts.tv_sec) * 1000ULL +
                                      static_cast<unsigned long long>(ts.tv_nsec) / 1'000'000ULL);
  }

  void Sleep(std::uint32_t ms) override {
    struct timespec ts {};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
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

Clock& GetClock() { return g_clock != nullptr ? *g_clock : TheHostClock(); }
void SetClock(Clock* clock) { g_clock = clock; }

}  // namespace plat
