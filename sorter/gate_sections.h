// The gate sections of the gateway INI file, read anew on every lookup: there
// is no cache, so a gate added to the file counts from the next recipient on.
// Every line is compared in canonical form, so keys and directories are used
// in upper case and without blanks.
#pragma once

#include "sorter/sorter_state.h"

namespace sorter {

// gateDirTable := every DIR= value of the INI file, of every section, in file
// order. Without an INI file that can be opened the table stays empty.
void LoadGateDirTable(SorterState& state);

// The directory of the first section whose GATENAME= (cut at "{", "NONE" when
// empty) equals key: its last DIR= line before the GATENAME= line, or else
// the first DIR= line after it and before the next empty line. Empty when no
// section has the key. Without an INI file the run ends (code 2).
ShortString FindGateDirectory(const SorterConfig& config, const ShortString& key);

}  // namespace sorter
