/*
 * Copies files, writes log lines and derives message names from the clock. CopyFile reports a
 * failed open through LogLineWithCode, and NewMessageName takes its number from TimeOfDayMs.
 */
#include "sorter/utilities.h"

#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "sorter/build.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

// Read access that keeps writers out while the copy is made (open mode 32).
constexpr plat::OpenMode kReadDenyWrite{plat::Access::kRead, plat::Sharing::kDenyWrite};
constexpr std::size_t kCopyBlock = 2048;

// For 0 to 99 only: 7 becomes 107, and dropping the first digit leaves "07".
std::string TwoDigits(unsigned number) { return std::to_string(number + 100).substr(1); }

int ReportOpenFailure(const SorterConfig& config, const ShortString& name, int code) {
  LogLineWithCode(config, "CopyFile: Error opening " + name + " ", code);
  return code;
}

}  // namespace

int CopyFile(const SorterConfig& config, const ShortString& source, const ShortString& dest) {
  plat::RecordFile from(plat::Dos(), 1);
  if (int e = ResetRecords(from, source, kReadDenyWrite)) return ReportOpenFailure(config, source, e);
  const std::uint32_t stamp = from.GetTime();
  plat::RecordFile to(plat::Dos(), 1);
  // Opened after the source, so a source that cannot be opened leaves dest untouched.
  if (int e = RewriteRecords(to, dest, kExclusive)) return ReportOpenFailure(config, dest, e);
  std::array<char, kCopyBlock> buffer;
  // Only the bytes read are written: 5000 bytes go as 2048, 2048 and 904, and a read of 0 ends the
  // loop.
  for (std::size_t got; (got = from.BlockRead(buffer.data(), buffer.size())) > 0;) to.Write(buffer.data(), got);
  from.Close();
  // Set after the last write, which would otherwise renew the time.
  to.SetTime(stamp);
  to.Close();
  return plat::kOk;
}

void LogLine(const SorterConfig& config, const ShortString& text) {
  const plat::LocalTime now = plat::GetClock().Now();
  const std::string stamp = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + "> ";
  WriteLogLine(config, stamp + text);
}

void LogLineWithCode(const SorterConfig& config, const ShortString& text, std::int32_t code) {
  LogLine(config, text + " " + std::to_string(code));
}

std::int32_t TimeOfDayMs() {
  const plat::LocalTime t = plat::GetClock().Now();
  // 01:02:03.04 is 3723 seconds, 372304 hundredths, 3723040 ms.
  return (((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths) * 10;
}

ShortString NewMessageName() {
  std::int32_t hundredths = TimeOfDayMs() / 10;
  char letters[5];
  for (int i = 4; i >= 0; --i) {
    // Filled from the right, lowest digit first: 27 gives "AAABB". A day's 8640000 hundredths stay
    // below 26^5 = 11881376, so five letters suffice.
    letters[i] = static_cast<char>('A' + hundredths % 26);
    hundredths /= 26;
  }
  // The length is passed because letters has no closing NUL.
  return ShortString("QEL") + std::string_view(letters, sizeof letters);
}

}  // namespace sorter
