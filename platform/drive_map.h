// The drive map: which host directory each DOS drive letter stands for.
// It comes from QEL_DRIVES, entries separated by ";":
//   LETTER=HOSTDIR[:FLAGS]   for example  C=/srv/qel;D=/media/cdrom:ro;A=:notready
// FLAGS is a comma-separated list of
//   ro        write-protected medium: every write fails with 5, also for root
//   notready  no medium: every access fails with 152
//   upper     case policy: every host name on the drive is upper case, so a
//             lookup is one exact stat of the upper-cased name
//   mixed     case policy (the default): any spelling, found case-insensitively
// Without QEL_DRIVES, C: is a per-user directory under the XDG data home
// (created on first use). Z: is "/" unless the map names Z.
#pragma once

#include <string>

namespace plat {

enum class CasePolicy { kMixed, kUpper };

struct Drive {
  char letter = 0;                          // 'A'..'Z'
  std::string hostRoot;                     // absolute host directory, no trailing "/" (except "/")
  bool readOnly = false;                    // flag ro
  bool notReady = false;                    // flag notready
  CasePolicy casePolicy = CasePolicy::kMixed;
};

// The drive of a letter (either case), or nullptr when the map has none.
const Drive* FindDrive(char letter);

// The drive whose root is the longest prefix of an absolute host path; rest
// receives the part after the root (without leading "/"). Never null while Z:
// maps "/"; null when no drive holds the path.
const Drive* DriveOfHostPath(const std::string& hostPath, std::string& rest);

// Reads QEL_DRIVES again (tests change it between cases).
void ReloadDriveMap();
// Counts the loads of the map, so that what depends on it (the current drive)
// can tell that it was read again.
unsigned DriveMapGeneration();

}  // namespace plat
