// The Win32 find rules of wildcards, the same on every host: a search reads
// the whole host names and matches them itself (there are no short names).
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/file_services.h"

namespace plat {
namespace {

// "*" any run; "?" one character, or none where the name has a dot or has
// ended: a run of "?" there is passed over, so that A?.TXT finds A.TXT, and
// no "?" takes the dot itself. p and n are upper-cased already.
bool Glob(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '?' && n[ni] == '.') {
      while (pi < p.size() && p[pi] == '?') ++pi;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && (p[pi] == '*' || p[pi] == '?')) ++pi;
  return pi == p.size();
}

std::string Upper(CodePage page, std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(UpperCase(page, static_cast<std::uint8_t>(c)));
  return u;
}

}  // namespace

bool MatchesWildcard(CodePage page, std::string_view pattern, std::string_view name) {
  if (pattern == "*" || pattern == "*.*") return true;
  const std::string p = Upper(page, pattern);
  const std::string n = Upper(page, name);
  const bool nameHasDot = n.find('.') != std::string::npos;
  if (p.size() >= 2 && p.ends_with(".*"))
    return Glob(p, n) || (!nameHasDot && Glob(std::string_view(p).substr(0, p.size() - 2), n));
  if (p.ends_with('.') && p.find_first_not_of('.') != std::string::npos)
    return !nameHasDot && Glob(std::string_view(p).substr(0, p.size() - 1), n);
  return Glob(p, n);
}

void SplitSearchPattern(std::string_view pattern, std::string_view& dir, std::string_view& name) {
  dir = {};
  name = pattern;
  if (const std::size_t sep = pattern.find_last_of("\\/"); sep != std::string_view::npos) {
    dir = pattern.substr(0, sep + 1);
    name = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir = pattern.substr(0, 2);
    name = pattern.substr(2);
  }
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace plat
