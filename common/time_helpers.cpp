/*
 * Reads clock and file times and runs the wait loop that dispatches messages. WaitSeconds and
 * RetryWhileDenied both rest on RetryWhileDispatching, which measures by the time of day.
 * NowAsDosDateTime packs through PackDosDateTime, so the 1980 floor holds there too.
 */
#include "common/time_helpers.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/file_services.h"
#include "platform/message_pump.h"

namespace {

constexpr std::uint32_t kMsPerDay = 86'400'000;

std::uint32_t MsOfDay(const plat::LocalTime& t) {
  return ((t.hour * 60U + t.minute) * 60U + t.second) * 1000U + t.hundredths * 10U;
}

}  // namespace

void PackDosDateTime(DateTimeRecord& record, std::uint32_t& packed) {
  if (record.year < 1980) record.year = 1980;
  packed = plat::PackDosTime(record);
}

void GetToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
  const plat::LocalTime now = plat::GetClock().Now();
  year = now.year;
  month = now.month;
  day = now.day;
}

void GetTimeNow(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& millisecond) {
  const plat::LocalTime now = plat::GetClock().Now();
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  millisecond = static_cast<std::uint16_t>(now.hundredths * 10);
}

std::uint32_t NowAsDosDateTime() {
  const plat::LocalTime now = plat::GetClock().Now();
  DateTimeRecord record{now.year, now.month, now.day, now.hour, now.minute, now.second};
  std::uint32_t packed = 0;
  PackDosDateTime(record, packed);
  return packed;
}

std::int32_t GetFileDate(const ShortString& path) {
  plat::DosFile file;
  if (plat::Win32().Open(path, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility), file) != 0)
    return -1;
  std::uint32_t time = 0;
  if (file.GetTime(time) != 0) return -1;
  // Stamps from 2044 on set the top bit and come back negative, so only -1 itself means failure.
  return static_cast<std::int32_t>(time);
}

void SetFileDate(const ShortString& path, std::uint32_t dosDateTime) {
  plat::DosFile file;
  if (plat::Win32().Open(path, plat::OpenMode(plat::Access::kWrite, plat::Sharing::kCompatibility), file) != 0)
    return;
  file.SetTime(dosDateTime);
}

void WaitSeconds(std::uint16_t n) {
  if (n == 0) return;
  // A step that is never done makes the loop run out its full time.
  RetryWhileDispatching(n * 1000U, [] { return false; });
}

bool RetryWhileDispatching(std::uint32_t ms, const std::function<bool()>& step) {
  const std::uint32_t start = MsOfDay(plat::GetClock().Now());
  for (;;) {
    // The step runs at least once, even when ms is 0.
    const bool done = step();
    const bool dispatched = plat::DispatchOneMessage();
    if (done) return true;
    // Adding a day before the remainder carries the count over midnight: start 86,399,000 and now
    // 500 give 1,500. The result stays below a day, so ms must too for the limit to be reached.
    const std::uint32_t elapsed = (MsOfDay(plat::GetClock().Now()) + kMsPerDay - start) % kMsPerDay;
    if (elapsed >= ms) return false;
    // elapsed is below ms here, so the subtraction cannot wrap.
    if (!dispatched) plat::WaitForMessageOrTimeout(std::min(ms - elapsed, plat::kPollIntervalMs));
  }
}
