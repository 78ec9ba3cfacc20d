// The state of one sorter run: the configuration fixed at start-up, and what
// holds for every message of the run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/short_string.h"
#include "sorter/sorter_files.h"

namespace sorter {

// A character conversion table: entry c is the code that stands for c.
using CharTable = std::array<std::uint8_t, 256>;

// Set once by InitRootDir and LoadSorterConfig, then only read.
struct SorterConfig {
  ShortString rootDir;       // the current directory at start-up, "C:\QEL3" (or "C:\" at a root)
  ShortString commandShell;  // the command interpreter for the scanner (DOS build only)
  ShortString iniPath;       // the gateway INI file found, empty when none could be opened
  ShortString qelAdmin;      // QELADMIN=: the administrator's address
  ShortString virusCmd;      // VIRUSCMD=: the site's scan command
  CharTable inputTable{};    // UNIX.ICV, held for the gateway and not applied here
  CharTable outputTable{};   // UNIX.OCV, applied to the lines the sorter shows
};

struct SorterState {
  SorterConfig config;
  // The directories of every DIR= value of the INI file, in file order; the
  // already-distributed check looks in each. Filled only when all waiting
  // messages are sorted.
  std::vector<DosName> gateDirTable;
  // The run's parameter holds a ".": attachments are scanned wherever a
  // scanner is configured. The same for every message of the run.
  bool scanRequested = false;
};

}  // namespace sorter
