// The DOS open mode byte: access in bits 0-2, sharing in bits 4-6, as the
// programs' run time keeps it (for example 18 = read/write, deny all; 32 =
// read, deny write).
#pragma once

#include <cstdint>

namespace plat {

enum class Access : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class Sharing : std::uint8_t { kCompatibility = 0, kDenyAll = 1, kDenyWrite = 2, kDenyRead = 3, kDenyNone = 4 };

struct OpenMode {
  std::uint8_t value = 2;

  constexpr OpenMode() = default;
  constexpr explicit OpenMode(std::uint8_t v) : value(v) {}
  constexpr OpenMode(Access a, Sharing s)
      : value(static_cast<std::uint8_t>(static_cast<std::uint8_t>(a) | (static_cast<std::uint8_t>(s) << 4))) {}

  constexpr Access access() const { return static_cast<Access>(value & 0x07); }
  constexpr Sharing sharing() const { return static_cast<Sharing>((value >> 4) & 0x07); }
  constexpr bool reads() const { return access() != Access::kWrite; }
  constexpr bool writes() const { return access() != Access::kRead; }
};

}  // namespace plat
