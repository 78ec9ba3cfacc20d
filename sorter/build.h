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

}  // namespace sorter
