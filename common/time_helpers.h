// Date, time and file time stamps of the Windows programs, read through the
// layer's clock; and the wait that keeps the user interface alive.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dos_time.h"
#include "platform/short_string.h"

// The date-time record: year, month, day, hour, minute, second.
using DateTimeRecord = plat::DateTimeFields;

// Packs the record as a DOS date-time; a year before 1980 is first set to
// 1980 in the record itself.
void PackDosDateTime(DateTimeRecord& record, std::uint32_t& packed);
void GetToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void GetTimeNow(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& millisecond);
std::uint32_t NowAsDosDateTime();
// The file's last-write time, DOS packed; -1 when it cannot be opened.
std::int32_t GetFileDate(const ShortString& path);
// Sets the file's last-write time; a file that cannot be opened is left alone.
void SetFileDate(const ShortString& path, std::uint32_t dosDateTime);
// Returns after n seconds (0 to 59) of the clock, also across midnight,
// dispatching window messages meanwhile.
void WaitSeconds(std::uint16_t n);
// Runs step, dispatches one pending window message, and repeats until step
// says it is done or ms milliseconds have passed on the clock (also across
// midnight); rests in the message pump between rounds when no message was
// pending. True when step was done in time.
bool RetryWhileDispatching(std::uint32_t ms, const std::function<bool()>& step);
