/*
 * Upper-cases a text in place, byte by byte, so its length stays the same.
 */
#include "installer/upper_case.h"

#include "platform/codepage.h"

ShortString UpperCased(ShortString text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(plat::UpperCase(plat::CodePage::kAnsi1252, text.code(i)));
  return text;
}
