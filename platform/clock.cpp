#include "platform/clock.h"

namespace plat {
namespace {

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

Clock& GetClock() { return g_clock != nullptr ? *g_clock : HostClock(); }
void SetClock(Clock* clock) { g_clock = clock; }

}  // namespace plat
