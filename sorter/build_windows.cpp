// The Windows build (qelwsort): its strings are ANSI, so every name is
// converted to OEM before it reaches DOS and back when DOS returns one; it
// has no window, so its log lines go to a file of the gateway directory, and
// a fatal failure is a system-modal box with the stop icon (on the desktop
// when one is there, else on standard error).
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/retry_denied.h"
#include "common/version_resources.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/program_info.h"
#include "sorter/build.h"
#include "sorter/sorter_config.h"
#include "sorter/sorter_files.h"

QEL_EMBED_VERSION_RESOURCE(kWindowsSorterVersionText);

namespace sorter {
namespace {

// Appends bytes to the log file, shared by every Windows sorter of the tree.
bool AppendToLog(const ShortString& name, const std::string& text) {
  plat::DosFile log;
  const int e = RetryWhileDenied([&] {
    int result = OpenFile(log, name, kExclusive);
    if (result == plat::kFileNotFound) {
      result = CreateNewFile(log, name, kExclusive);
      // Another sorter made it a moment ago: open that one on the next try.
      if (result == plat::kFileExists) result = plat::kAccessDenied;
    }
    return result;
  });
  std::int64_t size = 0;
  std::size_t put = 0;
  return e == plat::kOk && log.Size(size) == plat::kOk && log.Seek(size) == plat::kOk &&
         log.Write(text.data(), text.size(), put) == plat::kOk && put == text.size() && log.Close() == plat::kOk;
}

}  // namespace

plat::CodePage BuildCodePage() { return plat::CodePage::kAnsi1252; }

ShortString ToDosName(const ShortString& name) {
  ShortString oem = name;
  plat::AnsiToOem(&oem[0], oem.size());
  return oem;
}

ShortString FromDosName(const ShortString& name) {
  ShortString ansi = name;
  plat::OemToAnsi(&ansi[0], ansi.size());
  return ansi;
}

ShortString FindCommandShell() { return {}; }

const BuildDescription& DescribeBuild() {
  static constexpr BuildDescription kWindows = {
      "qelwsort",
      "Windows 3.x",
      "  VIRUS.BAT              the site's virus scanner, started; it deletes the flag file\n"
      "                         when done (or the VIRUSCMD= command, which writes VIRUS.RPT)\n"
      "  QELWSORT.LOG           the log lines\n"
      "  QELBOXES.DLL           beside the program: its boxes on the desktop\n",
      "  QEL_UNATTENDED   1: a failure that ends the run goes to standard error, never to a box\n"
      "  QT_QPA_PLATFORM  the Qt platform of that box (offscreen where there is no desktop)\n",
      "the system-modal box \"I/O error N\", or as \"QELWSORT: I/O error N\" on standard\n"
      "           error where no desktop can show it",
      kWindowsSorterVersionText,
  };
  return kWindows;
}

int ReportFatalError(const plat::RuntimeIoError& error) {
  plat::UseDesktopMessageBoxModule();
  plat::ReportIoErrorBox(error, "QELWSORT", /*systemModal=*/true);
  return error.code();
}

void WriteLogLine(const SorterConfig& config, const ShortString& line) {
  const std::string text = ApplyOutputTable(config, line).str() + "\r\n";
  if (AppendToLog(config.rootDir + "\\QELWSORT.LOG", text)) return;
  // A log file that cannot be written must not lose the line.
  std::fputs(plat::ToUtf8(plat::CodePage::kAnsi1252, text).c_str(), stderr);
  std::fflush(stderr);
}

void WaitMilliseconds(std::int32_t ms) {
  // The tick count read as a signed number, as the program always compared it.
  plat::Clock& clock = plat::GetClock();
  const auto start = static_cast<std::int32_t>(clock.TickMs());
  const auto end = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(ms));
  for (;;) {
    const auto now = static_cast<std::int32_t>(clock.TickMs());
    if (now < start || now >= end) return;
    // No message is dispatched; the host has the processor meanwhile.
    const std::int64_t left = static_cast<std::int64_t>(end) - now;
    clock.Sleep(static_cast<std::uint32_t>(std::min<std::int64_t>(left, plat::kPollIntervalMs)));
  }
}

}  // namespace sorter
