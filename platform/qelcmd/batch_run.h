// Running commands and batch files. A batch file holds one command per line
// (CRLF or LF); a leading @ is dropped; empty lines, REM lines and :labels are
// passed over; ECHO ON and ECHO OFF change nothing, ECHO text prints the text.
// Each other line is split into words by the Win32 rules and only then are
// %0-%9 substituted in each word. Its first word is DEL, CALL, a batch file
// or a program, looked up as the layer looks up programs, from the current
// directory; a program is run and waited for.
#pragma once

#include <vector>

#include "platform/qelcmd/batch_word.h"

namespace qelcmd {

enum class Outcome {
  kRan,       // the command ran (it may have failed)
  kNotFound,  // there was nothing to run; the user was told
  kTookOver,  // a batch file named without CALL ran: as on DOS, the rest of the calling file is not run
};

// Runs one command given as words; status receives the exit status of the
// last command that ran: a program's, a batch file's, or DEL's (0 or a DOS
// code).
Outcome RunCommand(const std::vector<Word>& words, int& status);

}  // namespace qelcmd
