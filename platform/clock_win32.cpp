// The host's clock on Win32: the local time of the system, and the tick count.
#include <windows.h>

#include "platform/clock.h"

namespace plat {
namespace {

class Win32Clock : public Clock {
 public:
  LocalTime Now() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    LocalTime local;
    local.year = now.wYear;
    local.month = now.wMonth;
    local.day = now.wDay;
    local.dayOfWeek = now.wDayOfWeek;
    local.hour = now.wHour;
    local.minute = now.wMinute;
    local.second = now.wSecond;
    local.hundredths = static_cast<std::uint16_t>(now.wMilliseconds / 10);
    return local;
  }

  std::uint32_t TickMs() override { return ::GetTickCount(); }

  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
};

}  // namespace

Clock& HostClock() {
  static Win32Clock clock;
  return clock;
}

}  // namespace plat
