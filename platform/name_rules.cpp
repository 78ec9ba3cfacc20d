// The rules of names that hold on every host: how names compare, which
// names a program can hold, and the moments of lookups (name_lookup.h).
#include <algorithm>
#include <array>

#include "platform/name_lookup.h"

namespace plat {
namespace {

struct Moments {
  int depth = 0;
  unsigned current = 0;  // while depth > 0
  unsigned last = 0;
};

Moments& TheMoments() {
  static Moments moments;
  return moments;
}

}  // namespace

bool FoldUtf8(std::string_view utf8, std::u32string& folded, bool* asFolded) {
  folded.clear();
  bool same = true;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    if (!DecodeUtf8(utf8, i, ch)) return false;
    folded.push_back(UpperCase(ch));
    same = same && folded.back() == ch;
  }
  if (asFolded != nullptr) *asFolded = same;
  return true;
}

bool IsHoldableName(std::string_view bytes) {
  // Looked at for every lookup: a table, not a search of the characters.
  static constexpr std::array<bool, 256> kHoldable = [] {
    std::array<bool, 256> holdable{};
    for (int c = 32; c < 256; ++c) holdable[c] = std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos;
    return holdable;
  }();
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return kHoldable[static_cast<std::uint8_t>(c)]; });
}

bool ShownName(CodePage page, std::string_view hostName, std::string& bytes) {
  return FromUtf8(page, hostName, bytes) && IsHoldableName(bytes);
}

std::u32string FoldName(std::string_view utf8) {
  std::u32string folded;
  FoldUtf8(utf8, folded);
  return folded;
}

std::u32string FoldName(CodePage page, std::string_view bytes) {
  std::u32string folded;
  folded.reserve(bytes.size());
  for (char c : bytes) folded.push_back(UpperCase(ToUnicode(page, static_cast<std::uint8_t>(c))));
  return folded;
}

LookupMoment::LookupMoment() {
  Moments& m = TheMoments();
  if (m.depth++ == 0) m.current = ++m.last;
}

LookupMoment::~LookupMoment() {
  Moments& m = TheMoments();
  if (--m.depth == 0) m.current = 0;
}

unsigned CurrentLookupMoment() { return TheMoments().current; }

}  // namespace plat
