#include "common/file_utilities.h"

#include <string>
#include <string_view>

#include "common/path_helpers.h"
#include "common/time_helpers.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/sequential_copy.h"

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
  // The installer's copy: the blocks move inside the host, under a name of
  // the copy's own until it is complete.
  plat::SequentialCopy copy;
  if (copy.Open(plat::Win32(), source, target) != 0) return false;
  const std::string place = "Write(" + target.str() + ")";
  std::size_t got = 0;
  do {
    std::size_t put = 0;
    plat::CheckIo(copy.Read(kCopyBlock, got), "Read(" + source.str() + ")");
    plat::CheckIo(copy.Write(put), place);
    if (put < got) plat::ThrowIoError(plat::kWriteFault, place);  // the disk is full
  } while (got == kCopyBlock);
  plat::CheckIo(copy.SetTime(static_cast<std::uint32_t>(stamp)), "SetFTime(" + target.str() + ")");
  // A target that another program keeps from being written stays; the copy goes.
  const int e = copy.Close();
  if (e == plat::kWriteFault) plat::ThrowIoError(e, "Close(" + target.str() + ")");
  return e == plat::kOk;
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
