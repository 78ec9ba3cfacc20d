#include "common/canonical.h"

#include "platform/codepage.h"

void NormalizeKey(ShortString& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text.code(i);
    if (c <= 32) continue;
    text[kept++] = static_cast<char>(plat::UpperCase(plat::CodePage::kOem850, c));
  }
  text.truncate(kept);
}
