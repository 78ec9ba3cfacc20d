/*
 * Cuts and cleans path strings. SplitPath and the two character removers change the caller's
 * string in place, so NeedsQuotes takes a copy before it peels components off the end with
 * SplitPath.
 */
#include "common/path_helpers.h"

#include "common/canonical.h"
#include "common/proc_variant.h"
#include "platform/codepage.h"

void SplitPath(ShortString& path, int n, ShortString& tail) {
  if (GetProcVariant() == ProcVariant::kSetup) NormalizeKey(path);
  TrimTrailingChar(path, '\\');
  std::size_t before = 0;  // characters before the cut backslash; 0 when there is none
  int count = 0;
  for (std::size_t i = path.size(); i-- > 0 && n > 0;) {
    if (path[i] == '\\' && ++count == n) {
      before = i;
      break;
    }
  }
  // With C:\A\B and n = 1, before is 4: tail becomes B, then path is cut to C:\A.
  tail = path.substr(before + 1);
  // A leading backslash leaves before at 0, so \A keeps its text; NeedsQuotes stops on that
  // unchanged size.
  if (before > 0) path.truncate(before);
}

ShortString DirectoryPrefix(const ShortString& path) {
  const std::size_t separator = path.view().find_last_of("\\/:");
  return separator == std::string_view::npos ? ShortString() : path.substr(0, separator + 1);
}

void TrimTrailingChar(ShortString& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

void RemoveChar(ShortString& text, char c) {
  std::size_t kept = 0;
  // kept never passes i, so no unread character is overwritten.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != c) text[kept++] = text[i];
  text.truncate(kept);
}

bool NeedsQuotes(const ShortString& path) {
  ShortString rest = path;
  RemoveChar(rest, '"');
  if (rest.empty()) return false;
  while (rest.contains('\\')) {
    const std::size_t sizeBefore = rest.size();
    ShortString component;
    SplitPath(rest, 1, component);
    // LONGNAME1, nine characters, counts as long; LONGNAME1.TXT does not.
    if (component.contains(' ') || (component.size() > 8 && !component.contains('.'))) return true;
    if (rest.size() == sizeBefore) return false;  // only a leading backslash was left
  }
  return false;
}

void OemToAnsiString(std::string& text) { plat::OemToAnsi(text); }
