// The canonical form under which every program of the system compares names:
// every character with a code from 0 to 32 removed, letters upper-cased (the
// accented letters of code page 850 included). Section names, keys,
// parameters, directory names, gate names and addresses are compared this way.
#pragma once

#include "platform/short_string.h"

// Changes the text in place into its canonical form.
void NormalizeKey(ShortString& text);

// The canonical form of a text, for comparisons.
inline ShortString Normalized(ShortString text) {
  NormalizeKey(text);
  return text;
}
