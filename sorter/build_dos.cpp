// The DOS build (qelsort): names go to DOS as they are, the command
// interpreter comes from COMSPEC= and runs the site's VIRUS.BAT, which the
// sorter waits for (no turns are taken with other sorters), and the console
// shows the log lines and the run-time error of a fatal failure.
#include <cstdio>
#include <string>

#include "common/canonical.h"
#include "common/version_resources.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/program_info.h"
#include "sorter/build.h"
#include "sorter/virus_scan.h"

QEL_EMBED_VERSION_RESOURCE(kDosSorterVersionText);

namespace sorter {

const BuildDescription& DescribeBuild() {
  static constexpr BuildDescription kDos = {
      "qelsort",
      "DOS",
      "  VIRUS.BAT              the site's virus scanner, run through COMSPEC and waited for\n",
      "  COMSPEC          the command interpreter that runs VIRUS.BAT (default: qelcmd beside\n"
      "                   the programs)\n",
      "\"Runtime error N at ...\" on standard error",
      kDosSorterVersionText,
  };
  return kDos;
}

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

void BeginAttachmentScan(const SorterConfig&, const ShortString&, const ShortString&) {}

void RunVirusScanner(const SorterConfig& config, const ShortString& base, const ShortString& copy) {
  // A VIRUSCMD= value only switches scanning on: VIRUS.BAT is what runs. When
  // it cannot be run, the copy stays as it was and the attachment is clean.
  int exitCode = 0;
  plat::RunAndWait(plat::Dos(), config.commandShell, "/C CALL VIRUS.BAT " + VirusBatArguments(copy, base), exitCode);
  WaitMilliseconds(1000);
}

void EndAttachmentScan(const SorterConfig&, const ShortString&) {}

ShortString RemovalMark(Removal) { return " "; }

}  // namespace sorter
