/*
 * Reduces a text to the part that can be an address in one scan from the left; RoutingKey goes
 * through CanonicalAddress, so its keys have the form in which addresses are compared.
 */
#include "sorter/address.h"

#include <string_view>

#include "common/canonical.h"
#include "common/path_helpers.h"

namespace sorter {
namespace {

bool IsAddressCharacter(std::uint8_t c) {
  constexpr std::string_view kPunctuation = "`'-.&+_,/=~#";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 128 ||
         kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

void CutAddress(ShortString& text) {
  bool passedAt = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text.code(i);
    if (IsAddressCharacter(c)) continue;
    if (c == '@') {
      passedAt = true;
      continue;
    }
    // "A(B)@C(D)" passes its first pair and is cut at the second "(", leaving "A(B)@C".
    if ((c == '(' || c == ')') && !passedAt) continue;
    text.truncate(i);
    return;
  }
}

void CutAtBrace(ShortString& text) {
  if (const std::size_t brace = text.find('{'); brace != ShortString::npos) text.truncate(brace);
  // Trimmed after the cut, so that "X {Y}" gives "X".
  TrimTrailingChar(text, ' ');
}

ShortString CanonicalAddress(const ShortString& text) {
  ShortString canonical = Normalized(text);
  CutAddress(canonical);
  return canonical;
}

ShortString RoutingKey(const ShortString& address) {
  const ShortString key = CanonicalAddress(address);
  const std::size_t at = key.find('@');
  // A second "@" stays in the key: "A@B@C" gives "B@C".
  return at == ShortString::npos ? ShortString("NONE") : key.substr(at + 1);
}

}  // namespace sorter
