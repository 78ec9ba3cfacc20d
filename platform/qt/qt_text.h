// The ANSI strings of the Windows programs as Qt shows them.
#pragma once

#include <QString>

#include <string_view>

#include "platform/short_string.h"

namespace plat {

QString QtTextOfAnsi(std::string_view text);
// What the user typed, in the ANSI code page; a character the page has no
// code for becomes "?", as the Windows conversion makes it.
ShortString AnsiOfQtText(const QString& text);

}  // namespace plat
