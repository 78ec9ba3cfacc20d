/*
 * Holds the bounded edits, ordering and joins of a 255-byte string. Each edit clamps its count
 * before copying, then ends in SetLength, which narrows the length to one byte and writes the
 * terminator. The joins copy the left operand and append to it, so overflow is cut from the right
 * without any report.
 */
#include "platform/short_string.h"

#include <algorithm>

ShortString::ShortString(std::size_t count, char c) noexcept {
  const std::size_t n = std::min(count, kMaxLength);
  std::memset(data_, c, n);
  SetLength(n);
}

void ShortString::Assign(std::string_view text) noexcept {
  const std::size_t n = std::min(text.size(), kMaxLength);
  std::memmove(data_, text.data(), n);
  SetLength(n);
}

void ShortString::resize(std::size_t n, char fill) noexcept {
  n = std::min(n, kMaxLength);
  // Must run before SetLength, while length_ still marks where the new bytes begin.
  if (n > length_) std::memset(data_ + length_, fill, n - length_);
  SetLength(n);
}

void ShortString::push_back(char c) noexcept {
  if (length_ == kMaxLength) return;
  data_[length_] = c;
  SetLength(std::size_t{length_} + 1);
}

ShortString& ShortString::append(std::string_view text) noexcept {
  // Cannot wrap below zero, since length_ never exceeds 255; with 250 characters held, a
  // 10-character text gives n = 5.
  const std::size_t n = std::min(text.size(), kMaxLength - length_);
  std::memmove(data_ + length_, text.data(), n);
  SetLength(length_ + n);
  return *this;
}

void ShortString::erase(std::size_t pos, std::size_t count) noexcept {
  if (pos >= length_) return;
  // Clamping by subtraction keeps a count of npos from overflowing; erase(1, 2) on "ABCDE" moves
  // two bytes and leaves "ADE".
  const std::size_t n = std::min(count, length_ - pos);
  std::memmove(data_ + pos, data_ + pos + n, length_ - pos - n);
  SetLength(length_ - n);
}

std::strong_ordering ShortString::Compare(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given.
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.size() <=> b.size();
}

ShortString operator+(const ShortString& a, std::string_view b) noexcept {
  ShortString r(a);
  r.append(b);
  return r;
}
// The view selects the overload above; a plain a + b would call this operator again without end.
ShortString operator+(const ShortString& a, const ShortString& b) noexcept { return a + b.view(); }
ShortString operator+(const ShortString& a, const char* b) noexcept { return a + std::string_view(b); }
ShortString operator+(const ShortString& a, char b) noexcept {
  ShortString r(a);
  r.push_back(b);
  return r;
}
ShortString operator+(std::string_view a, const ShortString& b) noexcept {
  ShortString r(a);
  r.append(b.view());
  return r;
}
ShortString operator+(const char* a, const ShortString& b) noexcept { return std::string_view(a) + b; }
ShortString operator+(const ShortString& a, const std::string& b) noexcept { return a + std::string_view(b); }
ShortString operator+(const std::string& a, const ShortString& b) noexcept { return std::string_view(a) + b; }
