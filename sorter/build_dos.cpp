// The DOS build (qelsort): names go to DOS as they are, the command
// interpreter comes from COMSPEC=, and the console shows the log lines and
// the run-time error of a fatal failure.
#include <cstdio>
#include <string>

#include "common/canonical.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "sorter/build.h"

namespace sorter {

plat::CodePage BuildCodePage() { return plat::CodePage::kOem850; }

ShortString ToDosName(const ShortString& name) { return name; }
ShortString FromDosName(const ShortString& name) { return name; }

ShortString FindCommandShell() {
  // The environment block is matched in canonical form, so that an entry
  // written "comspec = ..." counts too; the last entry that matches wins.
  ShortString shell;
  for (ShortString entry : plat::EnvironmentEntries(plat::CodePage::kOem850)) {
    NormalizeKey(entry);
    if (entry.starts_with("COMSPEC=")) shell = entry.substr(8);
  }
  return shell;
}

int ReportFatalError(const plat::RuntimeIoError& error) { return plat::ReportRuntimeError(error); }

void WriteLogLine(const SorterConfig&, const ShortString& line) {
  const std::string shown = plat::ToUtf8(plat::CodePage::kOem850, line.view()) + "\n";
  std::fputs(shown.c_str(), stdout);
  std::fflush(stdout);
}

void WaitMilliseconds(std::int32_t ms) { plat::GetClock().Sleep(static_cast<std::uint16_t>(ms)); }

}  // namespace sorter
