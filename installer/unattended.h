// The unattended installation (instl32 ... /ANSWERS=FILE): no window and no
// display. The wizard's answers come from the answer file, an INI file:
//
//   [Wizard]   TargetDir=C:\QEL3   the installation directory
//              Upgrade=1           carry over a v2.2x installation (1 or 0)
//              OldDir=C:\QEL22     where it is
//              UpdateOnly=OK       bring an existing installation up to date;
//                                  without it that question is answered Cancel
//   [RegInfo]  Company= Contact= Tel= Fax= Email=   the site's contact details
//
// A key that is missing or empty leaves the wizard's field as it shows it
// at first; values lose the blanks around them, and the directories are
// upper-cased as the wizard's fields upper-case what is typed. A file that
// means nothing as answers is refused (answer_file.h). The wizard's checks
// run as they do on its pages, their messages and every other box going to
// standard error; progress goes to standard output as lines, a few a second
// at most.
#pragma once

#include "platform/short_string.h"

// Runs the installation and returns the exit status (exit_status.h).
int RunUnattended(const ShortString& answerFile);
