// What differs between the two builds of the sorter. The shared source calls
// these; build_dos.cpp (qelsort) and build_windows.cpp (qelwsort) each
// implement all of them, and each executable links exactly one.
#pragma once

#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/short_string.h"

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

}  // namespace sorter
