/*
 * Stores integers and length-prefixed text in a record's raw bytes; the caller keeps fields within
 * kSize.
 */
#include "common/group_record.h"

#include <algorithm>

void GroupRecord::SetInteger(std::size_t offset, std::size_t width, std::int32_t value) {
  // Unsigned bits make the shifts well defined: -1 with width 2 stores FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void GroupRecord::SetText(std::size_t offset, std::size_t size, std::string_view text) {
  // One byte goes to the length, so a 36-byte field holds 35 characters.
  const std::size_t length = std::min(text.size(), size - 1);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}
