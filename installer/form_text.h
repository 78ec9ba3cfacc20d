// What the installer's forms read back from their fields: Qt's text in the
// ANSI code page of the Windows programs.
#pragma once

#include <QString>

#include "platform/short_string.h"

// A character the code page cannot show becomes "?", as the Windows
// conversion makes it; the text is cut at 255 characters.
ShortString AnsiOfQtText(const QString& text);
