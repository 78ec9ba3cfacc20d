// The installer's exit statuses. A run-time I/O error that ended the run
// gives its DOS code instead (2, 3, 5, 100, 101, ...), as the box
// "I/O error N" says; none of those is one of these.
#pragma once

enum InstallerExit : int {
  kExitCompleted = 0,          // the installation (or the update) was completed
  kExitCancelled = 1,          // the user cancelled the wizard, the copy or a disk prompt
  kExitWrongStart = 64,        // not started by setup: no start-up token
  kExitAnswerRefused = 65,     // unattended: the wizard refused an answer
  kExitNoAnswerFile = 66,      // unattended: the answer file is missing or cannot be read
  kExitDiskNotThere = 69,      // unattended: a disk would have had to be inserted
};
