#include "common/file_utilities.h"

#include <string>
#include <string_view>

#include "common/path_helpers.h"
#include "common/time_helpers.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/record_file.h"

namespace {

constexpr std::size_t kCopyBlock = 2048;

}  // namespace

UnfinishedReplacement::~UnfinishedReplacement() {
  if (file_ != nullptr && file_->IsOpen()) plat::Win32().DiscardReplacement(*file_);
}

void MakeAttributesNormal(const ShortString& path) {
  if (plat::Win32().Exists(path)) plat::Win32().SetAttributes(path, plat::kAttrNormal);
}

bool CopyFileKeepDate(const ShortString& source, const ShortString& target) {
  MakeAttributesNormal(target);
  const std::int32_t stamp = GetFileDate(source);
  // Untyped files of one-byte records: block counts are byte counts.
  plat::RecordFile in(plat::Win32(), 1);
  if (in.Reset(source, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility)) != 0) return false;
  plat::DosFile copy;
  if (plat::Win32().CreateReplacement(target, plat::kCopyReplacementBase, copy) != 0) return false;
  UnfinishedReplacement unfinished(copy);
  const std::string place = "Write(" + target.str() + ")";
  char block[kCopyBlock];
  for (;;) {
    const std::size_t got = in.BlockRead(block, sizeof block);
    if (got == 0) break;
    std::size_t put = 0;
    plat::CheckIo(copy.Write(block, got, put), place);
    if (put < got) plat::ThrowIoError(plat::kWriteFault, place);  // the disk is full
  }
  in.Close();
  plat::CheckIo(copy.SetTime(static_cast<std::uint32_t>(stamp)), "SetFTime(" + target.str() + ")");
  // A target that another program keeps from being written stays; the copy goes.
  if (plat::Win32().Replace(copy, target) != 0) return false;
  unfinished.Done();
  plat::CheckIo(copy.Close(), "Close(" + target.str() + ")");
  return true;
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
