/*
 * Upper-cases and compacts a name in one pass.
 */
#include "common/canonical.h"

void NormalizeKey(ShortString& text) {
  std::size_t kept = 0;
  // kept never exceeds i, so unread characters stay intact.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (const char c = CanonicalChar(text[i])) text[kept++] = c;
  text.truncate(kept);
}
