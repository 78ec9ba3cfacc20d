#include "platform/qt/qt_text.h"

#include "platform/codepage.h"

namespace plat {

QString QtTextOfAnsi(std::string_view text) { return QString::fromStdString(ToUtf8(CodePage::kAnsi1252, text)); }

}  // namespace plat
