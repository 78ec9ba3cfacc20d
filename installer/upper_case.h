// Letters upper-cased in the code page of the Windows programs (ANSI 1252):
// how DOS compares names, and what the wizard's directory fields make of
// what is typed into them.
#pragma once

#include "platform/short_string.h"

ShortString UpperCased(ShortString text);
