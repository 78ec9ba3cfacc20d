// The host's clock on POSIX: the real-time clock read as local time, and the
// monotonic clock as the tick.
#include <time.h>

#include "platform/clock.h"

namespace plat {
namespace {

class PosixClock : public Clock {
 public:
  LocalTime Now() override {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local {};
    ::localtime_r(&ts.tv_sec, &local);
    return LocalTimeOf(local, static_cast<std::uint16_t>(ts.tv_nsec / 10'000'000));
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

}  // namespace

Clock& HostClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace plat
