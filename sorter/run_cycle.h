// One run of the sorter: start-up, then every waiting message ("*") or one
// named message, then the end. Exit status 0 for every orderly end; a failure
// that ends the run is raised as the run-time I/O error and reported by the
// build (SorterMain).
#pragma once

#include <vector>

#include "platform/short_string.h"
#include "sorter/sorter_state.h"

namespace sorter {

// Every message GATES\FILES\*.MSG holds when the search begins (read-only and
// archive files included), in stretches of the order the search returns
// them, each stretch shuffled so that several sorters share the work, with
// the already-distributed check over every gate directory of the INI file;
// then every pass whose mark the store still holds. A message that cannot be
// handled is logged and left as it is, and the run goes on.
void SortAllMessages(SorterState& state);

// One message by its base name ("." appended when the parameter has none),
// without the already-distributed check; a marked message's pass is resumed.
void SortNamedMessage(SorterState& state, const ShortString& parameter);

// Start-up and the run for the command-line parameters (in the build's
// character set). Returns the exit status.
int RunSorter(const std::vector<ShortString>& parameters);

// The program: its arguments in the build's character set, the run, and the
// build's report of a failure that ended it.
int SorterMain(int argc, char** argv);

}  // namespace sorter
