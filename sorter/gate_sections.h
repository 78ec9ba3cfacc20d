// The gate sections of the gateway INI file, read anew on every lookup: there
// is no cache, so a gate added to the file counts from the next recipient on.
// Every line is compared in canonical form, so keys and directories are used
// in upper case and without blanks.
#pragma once

#include "sorter/sorter_state.h"

namespace sorter {

// gateDirTable := the directories of every DIR= value of the INI file, of
// every section, in file order: each value's directory and, where it differs,
// the one the DOS build named by it before (GateDirectory). Without an INI
// file the table stays empty; one that cannot be read ends the run, since an
// empty table would let every message be distributed again.
void LoadGateDirTable(SorterState& state);

// Ends the run (code 2) when the run has no INI file: no recipient can be
// routed, and no gate directory is known that could tell a message already
// distributed.
void CheckIniFile(const SorterConfig& config);

// The directory that receives the index files of a gate whose DIR= value is
// value, the same DOS name in both builds. QEL3.INI is written in ANSI, as the
// installer writes it, and the Windows build has always handed the value to
// DOS converted to OEM: both builds do so. The DOS build took the value's
// bytes as OEM, as they stand, before; where only the directory of that
// spelling exists (a site that ran the DOS build alone), both builds go on
// using it. A value in ASCII has one spelling.
DosName GateDirectory(const ShortString& value);

// The directory of the first section whose GATENAME= (cut at "{", "NONE" when
// empty) equals key: its last DIR= line before the GATENAME= line, or else
// the first DIR= line after it and before the next empty line. Empty when no
// section has the key. Without an INI file the run ends (code 2); one that
// another program holds is waited for (ResetIniFile).
ShortString FindGateDirectory(const SorterConfig& config, const ShortString& key);

}  // namespace sorter
