// A new installation in progress is marked in its directory, from before the
// first file the run makes there (QEL3.INI and the databases included) until
// its last step, the menu entries. A run that never got there (cancelled,
// ended by an I/O error or a full disk, killed) leaves the mark, and the next
// run into the directory finishes the installation as a new one: the site's
// details are asked for or answered again, and written with the menu
// entries, where an installation without the mark is one to bring up to
// date. A kill leaves nothing that could be taken back in order, so what
// the run made stays: every file of it is whole or absent (the copy's and the
// databases' replacements), and the next run copies what is missing.
#pragma once

#include <string_view>

#include "platform/short_string.h"

// The mark's name in the installation directory.
inline constexpr std::string_view kUnfinishedMark = "INSTALL.$$$";

// True when the directory holds the mark of an installation never completed.
bool HoldsUnfinishedInstallation(const ShortString& directory);

// Marks InstallDir, which exists, as holding a new installation in
// progress. A failure raises the run-time I/O error: the run cannot go on.
void MarkInstallationBegun();

// Removes the mark of InstallDir: the installation is complete. A mark that
// cannot be removed raises the run-time I/O error, so that the run does not
// end as complete.
void MarkInstallationCompleted();
