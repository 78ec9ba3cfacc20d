// Where a directory tree really lies on the host, so that what is found in
// it can be told apart from what only a symbolic link puts there: a medium,
// or an old installation, may hold links that lead anywhere (a link to /etc,
// to a huge file elsewhere, back up to a directory of its own).
#pragma once

#include "platform/short_string.h"

// True when a final path (FileServices::FinalPath) is directory's or lies
// below it; both final paths.
bool LiesWithin(const ShortString& path, const ShortString& directory);

class TreeBounds {
 public:
  // The tree below top. A top whose place cannot be named holds nothing.
  explicit TreeBounds(const ShortString& top);
  // True when path, its links resolved, is the top or lies below it.
  bool Holds(const ShortString& path) const;
  // The final path of the top; empty when it cannot be named.
  const ShortString& top() const { return top_; }

 private:
  ShortString top_;
};
