#include "installer/tree_bounds.h"

#include "platform/file_services.h"

bool LiesWithin(const ShortString& path, const ShortString& directory) {
  if (directory.empty() || !path.starts_with(directory.view())) return false;
  // "D:\" holds everything of D:; "D:\DISK1" only itself and "D:\DISK1\...".
  return path.size() == directory.size() || directory.view().back() == '\\' || path[directory.size()] == '\\';
}

TreeBounds::TreeBounds(const ShortString& top) {
  if (plat::Win32().FinalPath(top, top_) != 0) top_.clear();
}

bool TreeBounds::Holds(const ShortString& path) const {
  ShortString final;
  return !top_.empty() && plat::Win32().FinalPath(path, final) == 0 && LiesWithin(final, top_);
}
