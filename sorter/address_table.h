// The gateway's address table, GATES\DOMAINS.CNV, or GATES\NICKNAMS.TXT when
// there is no DOMAINS.CNV: lines key=value that replace a whole address (a
// nickname), the domain of every address in a domain (a key beginning with
// "@"), or attach an annotation in braces. Read anew on every call.
#pragma once

#include "sorter/sorter_state.h"

namespace sorter {

// Rewrites the address in place by the first lines in file order that fit:
// one gives the replacement (an exact key, or a domain key the canonical
// address contains), one the annotation (an exact key whose value holds
// "{"). Keys compare in canonical form; values are taken as written. An
// annotation that names a full address before its "{" is the whole result.
// Without a table, or without a line that fits, the address stays.
void RewriteAddress(const SorterConfig& config, ShortString& address);

}  // namespace sorter
