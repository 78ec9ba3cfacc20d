/*
 * Converts by code point, so a character Qt stores as a surrogate pair gives one question mark,
 * not two.
 */
#include "installer/form_text.h"

#include <QList>

#include "platform/codepage.h"

ShortString AnsiOfQtText(const QString& text) {
  ShortString ansi;
  for (const char32_t ch : text.toUcs4()) {
    std::uint8_t byte = '?';
    if (!plat::FromUnicode(plat::CodePage::kAnsi1252, ch, byte)) byte = '?';
    ansi.push_back(static_cast<char>(byte));
  }
  return ansi;
}
