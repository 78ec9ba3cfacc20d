/*
 * Converts between code page 1252 and Qt strings by way of UTF-8.
 */
#include "platform/qt/qt_text.h"

#include "platform/codepage.h"

namespace plat {

QString QtTextOfAnsi(std::string_view text) { return QString::fromStdString(ToUtf8(CodePage::kAnsi1252, text)); }

ShortString AnsiOfQtText(const QString& text) {
  std::string ansi;
  // Going character by character confines a failed conversion to one "?".
  for (const char32_t ch : text.toStdU32String()) {
    std::string bytes;
    ansi += FromUtf8(CodePage::kAnsi1252, QString::fromUcs4(&ch, 1).toStdString(), bytes) ? bytes : "?";
  }
  return ShortString(ansi);
}

}  // namespace plat
