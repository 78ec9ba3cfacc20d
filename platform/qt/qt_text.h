// The ANSI strings of the Windows programs as Qt shows them.
#pragma once

#include <QString>

#include <string_view>

namespace plat {

QString QtTextOfAnsi(std::string_view text);

}  // namespace plat
