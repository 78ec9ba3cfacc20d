// The address operations of the sorter: what part of a text can be an
// address, and the routing key a recipient is sorted by.
#pragma once

#include "platform/short_string.h"

namespace sorter {

// Shortens the text to its leading address part: letters, digits, the
// characters ` ' - . & + _ , / = ~ #, every code from 128 on, "@", and "(" and
// ")" only before the first "@". The first other character ends it.
void CutAddress(ShortString& text);

// Cuts the text before its first "{" (an annotation), then removes trailing
// blanks.
void CutAtBrace(ShortString& text);

// The canonical form in which addresses are compared: NormalizeKey, then
// CutAddress.
ShortString CanonicalAddress(const ShortString& text);

// The gate key of a recipient address: the domain after the first "@" of its
// canonical address part, or "NONE" when it has no "@".
ShortString RoutingKey(const ShortString& address);

}  // namespace sorter
