// Small operations of the sorter: a copy that keeps the time stamp, the
// time-stamped log line, the time of day and the names of new messages. The
// wait of the scanner hook is the build's own (WaitMilliseconds, build.h).
#pragma once

#include <cstdint>

#include "sorter/sorter_state.h"

namespace sorter {

// Copies source to dest (emptied or created) in blocks of 2048 bytes and
// gives dest the time stamp of source: 0. A file that cannot be opened is
// logged ("CopyFile: Error opening <name>  <code>") and its code is the
// result. A failure in the middle of the copy (a full disk) is the run-time
// error.
[[nodiscard]] int CopyFile(const SorterConfig& config, const ShortString& source, const ShortString& dest);

// "hh:mm:ss> " and the text, where the build shows its log lines.
void LogLine(const SorterConfig& config, const ShortString& text);
// The same for text, a blank and the code in decimal.
void LogLineWithCode(const SorterConfig& config, const ShortString& text, std::int32_t code);

// Milliseconds since midnight, in steps of 10 (the clock's hundredths).
std::int32_t TimeOfDayMs();

// "QEL" and the hundredths of the day in five base-26 letters (A = 0): the
// same name within one hundredth; the caller makes sure no message has it.
ShortString NewMessageName();

}  // namespace sorter
