// The record of the gateway's group and mailbox databases, GATES\GROUP.DB and
// GATES\PRIV.DB: 1281 bytes, little-endian integers, text fields that hold a
// length byte and the characters and fill their whole field. Record k lies
// at byte 1281 * k. What most fields mean belongs to the gateway's other
// programs; this system writes first records and resets two fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct GroupRecord {
  static constexpr std::size_t kSize = 1281;

  // Stores the low width bytes (1, 2 or 4) of value at offset, little-endian.
  void SetInteger(std::size_t offset, std::size_t width, std::int32_t value);
  // A text field of size bytes: the length, at most size - 1 characters, zeros behind.
  void SetText(std::size_t offset, std::size_t size, std::string_view text);

  std::array<std::uint8_t, kSize> bytes{};
};

// The fields the system itself knows.
constexpr std::size_t kGroupNameOffset = 4;  // text of 36 bytes: the group's name in GROUP.DB
constexpr std::size_t kGroupNameSize = 36;
constexpr std::size_t kCreatedOffset = 451;  // 32 bits: the date and time of creation, DOS packed
// The two 16-bit fields of a mailbox record that the reset tool sets back to -1.
constexpr std::size_t kResetFieldOffsets[] = {495, 497};
