// The system's string: a byte string of at most 255 characters, as the
// length-prefixed strings of the programs' original run time. Every join or
// assignment that would grow past 255 characters is cut there; nothing ever
// allocates. The bytes are kept zero-terminated so that c_str() can be handed
// to the platform as it is.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ShortString {
 public:
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t npos = std::string_view::npos;

  ShortString() noexcept { data_[0] = 0; }
  ShortString(const char* text) noexcept { Assign(std::string_view(text)); }  // NOLINT: implicit by design
  ShortString(std::string_view text) noexcept { Assign(text); }              // NOLINT
  ShortString(const std::string& text) noexcept { Assign(text); }            // NOLINT
  ShortString(std::size_t count, char c) noexcept;
  ShortString(const ShortString& other) noexcept { Copy(other); }
  ShortString& operator=(const ShortString& other) noexcept {
    if (this != &other) Copy(other);
    return *this;
  }

  std::size_t size() const noexcept { return length_; }
  std::size_t length() const noexcept { return length_; }
  bool empty() const noexcept { return length_ == 0; }
  const char* c_str() const noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::string_view view() const noexcept { return {data_, length_}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(data_, length_); }

  char operator[](std::size_t i) const noexcept { return data_[i]; }
  char& operator[](std::size_t i) noexcept { return data_[i]; }
  char back() const noexcept { return data_[length_ - 1]; }
  // The byte at i as an unsigned code, the way the tables of the system index it.
  std::uint8_t code(std::size_t i) const noexcept { return static_cast<std::uint8_t>(data_[i]); }

  void clear() noexcept { SetLength(0); }
  void resize(std::size_t n, char fill = '\0') noexcept;
  void push_back(char c) noexcept;
  void pop_back() noexcept { if (length_ > 0) SetLength(length_ - 1); }
  ShortString& append(std::string_view text) noexcept;
  ShortString& operator+=(std::string_view text) noexcept { return append(text); }
  ShortString& operator+=(const ShortString& text) noexcept { return append(text.view()); }
  ShortString& operator+=(const char* text) noexcept { return append(std::string_view(text)); }
  ShortString& operator+=(char c) noexcept { push_back(c); return *this; }
  // Removes count characters from pos on (count npos: up to the end).
  void erase(std::size_t pos, std::size_t count = npos) noexcept;
  // Keeps the first n characters.
  void truncate(std::size_t n) noexcept { if (n < length_) SetLength(n); }

  ShortString substr(std::size_t pos, std::size_t count = npos) const noexcept {
    return ShortString(view().substr(pos < length_ ? pos : length_, count));
  }
  std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
  std::size_t find(std::string_view text, std::size_t pos = 0) const noexcept { return view().find(text, pos); }
  std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return view().rfind(c, pos); }
  bool contains(char c) const noexcept { return find(c) != npos; }
  bool contains(std::string_view text) const noexcept { return find(text) != npos; }
  bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
  bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }

  // Byte-wise comparison with unsigned bytes; a prefix is the smaller string.
  friend bool operator==(const ShortString& a, const ShortString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) noexcept { return a.view() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const ShortString& a, const ShortString& b) noexcept {
    return Compare(a.view(), b.view());
  }
  friend std::strong_ordering operator<=>(const ShortString& a, std::string_view b) noexcept {
    return Compare(a.view(), b);
  }
  static std::strong_ordering Compare(std::string_view a, std::string_view b) noexcept;

 private:
  void Assign(std::string_view text) noexcept;
  void Copy(const ShortString& other) noexcept {
    length_ = other.length_;
    std::memcpy(data_, other.data_, std::size_t{length_} + 1);
  }
  void SetLength(std::size_t n) noexcept {
    length_ = static_cast<std::uint8_t>(n);
    data_[n] = 0;
  }

  std::uint8_t length_ = 0;
  char data_[kMaxLength + 1];
};

ShortString operator+(const ShortString& a, std::string_view b) noexcept;
ShortString operator+(const ShortString& a, const ShortString& b) noexcept;
ShortString operator+(const ShortString& a, const char* b) noexcept;
ShortString operator+(const ShortString& a, char b) noexcept;
ShortString operator+(const ShortString& a, const std::string& b) noexcept;
ShortString operator+(const std::string& a, const ShortString& b) noexcept;
ShortString operator+(std::string_view a, const ShortString& b) noexcept;
ShortString operator+(const char* a, const ShortString& b) noexcept;
