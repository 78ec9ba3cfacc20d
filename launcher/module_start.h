// Starting one row of the module table: a process of its own, which the
// launcher neither waits for nor keeps a handle of.
#pragma once

#include "launcher/module_table.h"
#include "platform/short_string.h"

// The row's command line: its program, one blank and its parameters (also
// when they are empty). A program path with blanks is quoted, so that the
// started program's arguments are its parameters alone and a program found
// from the command line is found whole.
ShortString ModuleCommandLine(const ModuleEntry& entry);

// Creates the row's process in its working directory, with the program as
// the application name when the row says so; 0, or the DOS code of the
// failure (2: no such program, 3: no such working directory).
int StartModule(const ModuleEntry& entry);
