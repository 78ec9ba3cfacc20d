// The canonical form under which every program of the system compares names:
// every character with a code from 0 to 32 removed, letters upper-cased (the
// accented letters of code page 850 included). Section names, keys,
// parameters, directory names, gate names and addresses are compared this way.
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/short_string.h"

// The character that stands for c in the canonical form; 0 for one it drops.
inline char CanonicalChar(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return code <= 32 ? '\0' : static_cast<char>(plat::UpperCase(plat::CodePage::kOem850, code));
}

// Changes the text in place into its canonical form.
void NormalizeKey(ShortString& text);

// The canonical form of a text, for comparisons.
inline ShortString Normalized(ShortString text) {
  NormalizeKey(text);
  return text;
}
