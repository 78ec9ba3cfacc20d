#include "common/file_utilities.h"

#include "common/path_helpers.h"
#include "common/time_helpers.h"
#include "platform/file_services.h"
#include "platform/record_file.h"

namespace {

constexpr std::size_t kCopyBlock = 2048;

}  // namespace

void MakeAttributesNormal(const ShortString& path) {
  if (plat::Win32().Exists(path)) plat::Win32().SetAttributes(path, plat::kAttrNormal);
}

bool CopyFileKeepDate(const ShortString& source, const ShortString& target) {
  MakeAttributesNormal(target);
  const std::int32_t stamp = GetFileDate(source);
  // Untyped files of one-byte records: block counts are byte counts.
  plat::RecordFile in(plat::Win32(), 1);
  if (in.Reset(source, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility)) != 0) return false;
  plat::RecordFile out(plat::Win32(), 1);
  if (out.Rewrite(target) != 0) return false;
  char block[kCopyBlock];
  bool complete = true;
  for (;;) {
    const std::size_t got = in.BlockRead(block, sizeof block);
    if (got == 0) break;
    if (out.BlockWrite(block, got) < got) {
      complete = false;  // the disk is full
      break;
    }
  }
  in.Close();
  out.Close();
  SetFileDate(target, static_cast<std::uint32_t>(stamp));
  return complete;
}

void DeleteFiles(const ShortString& pattern) {
  const ShortString directory = DirectoryPrefix(pattern);
  plat::FindState search;
  for (int e = plat::Win32().FindFirst(pattern, 0, search); e == 0; e = plat::Win32().FindNext(search)) {
    const ShortString& name = search.found.name;
    if (name == "." || name == "..") continue;
    const ShortString path = directory + name;
    MakeAttributesNormal(path);
    plat::Win32().Delete(path);
  }
}

std::int64_t DirectoryTreeSize(ShortString directory, const ShortString& mask) {
  TrimTrailingChar(directory, '\\');
  // A directory too deep to be named in a path (a host link back up the tree
  // leads to one) is not entered: its search would name another.
  if (directory.size() + 1 + mask.size() > ShortString::kMaxLength) return 0;
  std::int64_t total = 0;
  plat::FindState search;
  for (int e = plat::Win32().FindFirst(directory + "\\" + mask, plat::kAttrDirectory, search); e == 0;
       e = plat::Win32().FindNext(search)) {
    const plat::FindData& entry = search.found;
    if ((entry.attributes & plat::kAttrDirectory) == 0) {
      total += entry.size;
    } else if (!entry.name.starts_with(".")) {
      total += DirectoryTreeSize(directory + "\\" + entry.name, mask);
    }
  }
  return total;
}

int ChangeDir(ShortString directory) {
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return plat::Win32().ChangeDirectory(directory);
}
