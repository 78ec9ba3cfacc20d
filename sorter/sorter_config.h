// The sorter's start-up: the root of the gateway tree, the character tables
// and the two keys of the gateway INI file. Read once, before any message is
// touched; a change of the files takes effect at the next start.
#pragma once

#include "sorter/sorter_state.h"

namespace sorter {

// rootDir := the current directory; the DOS build also takes the command
// interpreter from the environment.
void InitRootDir(SorterConfig& config);

// The tables UNIX.ICV and UNIX.OCV (a missing or short table ends the run),
// then QEL3.INI, or QEL.INI when there is no QEL3.INI: iniPath (empty when
// neither is there), and the
// values of QELADMIN= and VIRUSCMD= wherever they stand (the last line of a
// key wins). The key is matched in canonical form; the value is the raw line
// from its tenth character, so it keeps case and blanks. An INI file that is
// there is waited for while another program holds it (ResetIniFile); one
// that cannot be read after that ends the run.
void LoadSorterConfig(SorterConfig& config);

// The text with every character c replaced by outputTable[c].
ShortString ApplyOutputTable(const SorterConfig& config, const ShortString& text);

}  // namespace sorter
