// What differs between the two builds of the sorter. The shared source calls
// these; build_dos.cpp (qelsort) and build_windows.cpp (qelwsort) each
// implement all of them, and each executable links exactly one.
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/short_string.h"
#include "sorter/sorter_state.h"

namespace sorter {

// The character set of the build's strings: the command line, the names it
// builds, the names it is given back.
plat::CodePage BuildCodePage();

// A name in the build's character set as the DOS file services take it, and
// a name they return in the build's character set. The Windows build
// converts between ANSI and OEM here; the DOS build passes names as they are.
ShortString ToDosName(const ShortString& name);
ShortString FromDosName(const ShortString& name);

// The command interpreter that runs the site's scanner, from the
// environment (DOS build); the Windows build starts the scanner itself and
// has none.
ShortString FindCommandShell();

// Reports a failure that ends the run, where the build's user sees it, and
// returns the exit status.
int ReportFatalError(const plat::RuntimeIoError& error);

// Puts one time-stamped log line where the build's administrator finds it:
// the console (DOS build), or the log file QELWSORT.LOG in the gateway
// directory, through the output table (Windows build).
void WriteLogLine(const SorterConfig& config, const ShortString& line);

// Returns after about ms milliseconds, letting no handler run meanwhile. The
// DOS build's delay counts only the low 16 bits of ms; the Windows build
// watches the tick count and ends at once when it wraps.
void WaitMilliseconds(std::int32_t ms);

// Scanning one attachment of the message base, whose copy is copy
// ("VIRUSCAN\" and a name), as the build does it.
//
// Before the copy is made. The Windows build waits for its turn: no other
// sorter's flag file in GATES\FILES (one left unchanged for 300 seconds is
// taken to be abandoned and deleted), then its own flag files, and no copy of
// the same name left behind (deleted after 10 seconds). The DOS build takes
// no turns.
void BeginAttachmentScan(const SorterConfig& config, const ShortString& base, const ShortString& copy);
// Runs the site's scanner on the copy and returns when it is done, as far as
// the build can tell: the DOS build runs VIRUS.BAT through the command
// interpreter and waits for it; the Windows build starts VIRUS.BAT or the
// VIRUSCMD= command and waits for the flag file to vanish or for VIRUS.RPT.
void RunVirusScanner(const SorterConfig& config, const ShortString& base, const ShortString& copy);
// After the judgement, however the scan ended: the Windows build deletes
// VIRUS.RPT and its own flag files, so that the next sorter can take its turn.
void EndAttachmentScan(const SorterConfig& config, const ShortString& base);

// What a build says of itself for --help and --version beyond what both say.
struct BuildDescription {
  const char* program;        // its name
  const char* platform;       // the platform it was built for
  const char* files;          // lines of the files only it uses
  const char* environment;    // lines of the environment only it reads
  const char* failureReport;  // how a failure that ends the run is reported
  const char* version;        // its version resource
};
const BuildDescription& DescribeBuild();

// How the scanner showed that an attachment is infected.
enum class Removal {
  kCopyGone,      // the copy was deleted, or cannot be opened
  kStampChanged,  // the copy's time stamp changed
};
// What follows a removed attachment's name in the alert: "/D " or "/T " in
// the Windows build, " " in the DOS build.
ShortString RemovalMark(Removal removal);

}  // namespace sorter
