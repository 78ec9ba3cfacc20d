// DOS packed date-time: 32 bits, from the high bits down: year - 1980 (7),
// month (4), day (5), hour (5), minute (6), second / 2 (5). File time stamps
// are this form of the local time, in two-second steps.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

struct DateTimeFields {
  std::uint16_t year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Packs the fields as they are (a year before 1980 is the caller's to clamp).
constexpr std::uint32_t PackDosTime(const DateTimeFields& f) {
  return (static_cast<std::uint32_t>(f.year - 1980) << 25) | (static_cast<std::uint32_t>(f.month) << 21) |
         (static_cast<std::uint32_t>(f.day) << 16) | (static_cast<std::uint32_t>(f.hour) << 11) |
         (static_cast<std::uint32_t>(f.minute) << 5) | (static_cast<std::uint32_t>(f.second) / 2);
}

constexpr DateTimeFields UnpackDosTime(std::uint32_t packed) {
  DateTimeFields f;
  f.year = static_cast<std::uint16_t>(1980 + (packed >> 25));
  f.month = static_cast<std::uint16_t>((packed >> 21) & 0x0F);
  f.day = static_cast<std::uint16_t>((packed >> 16) & 0x1F);
  f.hour = static_cast<std::uint16_t>((packed >> 11) & 0x1F);
  f.minute = static_cast<std::uint16_t>((packed >> 5) & 0x3F);
  f.second = static_cast<std::uint16_t>((packed & 0x1F) * 2);
  return f;
}

// Host times are seconds since 1970-01-01 00:00 UTC (dos_time_posix.cpp,
// dos_time_win32.cpp).
//
// A host time as a DOS time stamp of the local time; times before 1980 give
// 1980-01-01 00:00:00 and times after 2107 give the last representable moment.
std::uint32_t DosTimeFromHost(std::int64_t t);
// The host time of a DOS time stamp read as local time; empty for a stamp
// that is no date (month 13, 30 February, hour 24, ...), which is never read
// as another one.
std::optional<std::int64_t> HostTimeFromDos(std::uint32_t packed);

// Whether the fields make a date and a time of day that exist (the 29th of
// February only in a leap year).
bool IsDate(const DateTimeFields& f);

}  // namespace plat
