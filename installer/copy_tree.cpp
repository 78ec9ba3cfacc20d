#include "installer/copy_tree.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/path_helpers.h"
#include "installer/setupvar.h"
#include "installer/tree_bounds.h"
#include "installer/upper_case.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_pump.h"
#include "platform/sequential_copy.h"

namespace {

constexpr std::size_t kBlock = 2048;
constexpr std::string_view kAllNames = "*.*";

// One buffer for every file of the run.
plat::SequentialCopy& TheCopy() {
  static plat::SequentialCopy copy;
  return copy;
}

// The look at the window messages after a block. A look costs a pass of the
// host's event dispatcher, a system call, even when nothing is pending:
// more than the block itself. So the copy looks once per poll interval, and
// a click or a repaint waits at most that long. Even a look at the clock
// costs more than a block that the host moved with hundreds of others (some
// tens of nanoseconds), so the clock is looked at after every few blocks
// only: they pass in a microsecond, unless one waited for the host, which
// the look after it then sees.
constexpr unsigned kBlocksPerClockLook = 16;

void DispatchPendingMessages() {
  static std::uint32_t lastLook = 0;
  static unsigned blocks = 0;
  if (++blocks % kBlocksPerClockLook != 0) return;
  const std::uint32_t now = plat::GetClock().TickMs();
  if (now - lastLook < plat::kPollIntervalMs) return;
  lastLook = now;
  plat::DispatchAllMessages();
}

// A name joined to a directory must still fit a path: a cut one would name
// another file.
bool FitsBelow(const ShortString& directory, std::string_view name) {
  return directory.size() + 1 + name.size() <= ShortString::kMaxLength;
}

// The names a target directory holds. Most files of an installation have no
// target yet; one look at the directory answers for all of them, where a
// look for each name would cost more than its copy. A copy that an earlier
// run left unfinished under its own name (it was killed) goes on the way.
std::unordered_set<std::string> NamesIn(const ShortString& directory) {
  std::unordered_set<std::string> names;
  plat::FindState search;
  for (int e = plat::Win32().FindFirst(directory + "\\*.*", plat::kAttrAnyFile, search); e == 0;
       e = plat::Win32().FindNext(search)) {
    const ShortString& name = search.found.name;
    if (plat::IsReplacementName(name, plat::kCopyReplacementBase) &&
        plat::Win32().DeleteLeftOverReplacement(directory + "\\" + name, plat::kCopyReplacementBase) == 0)
      continue;
    names.insert(UpperCased(name).str());
  }
  return names;
}

// What the copy needs to know of a target: its time stamp (0 when there is
// none) and whether it may be replaced at all.
struct Target {
  std::int32_t stamp = 0;
  bool replaceable = true;
};

Target TargetOf(const ShortString& target, const std::string& name,
                const std::unordered_set<std::string>& targetNames) {
  plat::FindState found;
  if (!targetNames.contains(UpperCased(name).str()) ||
      plat::Win32().FindFirst(target, plat::kAttrHidden | plat::kAttrSystem | plat::kAttrDirectory, found) != 0)
    return {};
  // A read-only target stays as it is; so does a directory of the name. The
  // copy would be made in vain.
  if ((found.found.attributes & plat::kAttrDirectory) != 0) return {0, false};
  return {static_cast<std::int32_t>(found.found.time), (found.found.attributes & plat::kAttrReadOnly) == 0};
}

[[noreturn]] void Fail(int code, const char* operation, const ShortString& file) {
  TheCopy().Discard();
  plat::ThrowIoError(code, std::string(operation) + "(" + file.str() + ")");
}

void AdvanceGauges(CopyWindow& window, std::int64_t amount) {
  window.ThisDisk().AddProgress(amount);
  if (ByteCounted()) window.Installation().AddProgress(amount);
}

// The installation's configuration is the site's from the moment it exists
// (made empty, carried over, or kept by an update): a QEL3.INI of the
// medium, however new, never replaces it.
bool IsTheConfiguration(const ShortString& target) {
  return InstallDir == InstallRoot && Normalized(target) == Normalized(DefaultIniFile()) &&
         plat::Win32().Exists(target);
}

void CopyFileIfNewer(const ShortString& source, const ShortString& target, const ListedTree::Entry& entry,
                     const std::unordered_set<std::string>& targetNames, CopyWindow& window) {
  window.ShowFiles(source, target);
  const auto sourceStamp = static_cast<std::int32_t>(entry.time);
  const Target installed = TargetOf(target, entry.name, targetNames);
  if (installed.stamp >= sourceStamp || IsTheConfiguration(target)) {
    AdvanceGauges(window, entry.size);
    return;
  }
  if (!installed.replaceable) return;
  plat::SequentialCopy& copy = TheCopy();
  if (copy.Open(plat::Win32(), source, target) != 0) return;
  std::size_t got = 0, put = 0;
  do {
    if (int e = copy.Read(kBlock, got)) Fail(e, "Read", source);
    if (int e = copy.Write(put)) Fail(e, "Write", target);
    if (put < got) Fail(plat::kWriteFault, "Write", target);  // the disk is full
    AdvanceGauges(window, kBlock);
    DispatchPendingMessages();
  } while (got == kBlock && !CancelRequested);
  if (got == kBlock) {  // a cancel stopped it before its end
    copy.Discard();
    return;
  }
  if (int e = copy.SetTime(static_cast<std::uint32_t>(sourceStamp))) Fail(e, "SetFTime", target);
  // A target that another program keeps from being written stays, as one
  // that cannot be created; what was pending and could not be written ends
  // the run.
  if (int e = copy.Close(); e != 0 && e != plat::kAccessDenied) Fail(e, "Close", target);
}

// Whether the copy follows a symbolic link found in a listed directory
// (here: where that directory really lies). A link is followed only where it
// leads to a place inside the tree, and where that place does not hold the
// link itself (a loop: it would be entered again and again), and a directory
// link only outside every other directory link, so that no directory is
// entered through two links, each bringing it along as a copy: the walk
// always ends, and takes at most the tree once for each link.
bool FollowsLink(const ShortString& path, bool isDirectory, const ShortString& here, const TreeBounds& bounds,
                 bool throughLink) {
  ShortString final;
  if (plat::Win32().FinalPath(path, final) != 0 || !LiesWithin(final, bounds.top())) return false;
  return !isDirectory || (!throughLink && !here.empty() && !LiesWithin(here, final));
}

// ListTree of a directory of the tree that bounds holds; throughLink: the
// walk came to it through a directory link.
ListedTree ListBelow(const ShortString& directory, const TreeBounds& bounds, bool throughLink) {
  ListedTree tree;
  if (directory.size() + 1 + kAllNames.size() > ShortString::kMaxLength) return tree;
  ShortString here;  // where the directory really lies, once a link asks
  bool hereKnown = false;
  plat::FindState search;
  for (int e = plat::Win32().FindFirst(directory + "\\" + kAllNames, plat::kAttrAnyFile, search); e == 0;
       e = plat::Win32().FindNext(search)) {
    const plat::FindData& found = search.found;
    const bool isDirectory = (found.attributes & plat::kAttrDirectory) != 0;
    if (found.link) {
      if (!hereKnown && plat::Win32().FinalPath(directory, here) != 0) here.clear();
      hereKnown = true;
      if (!FitsBelow(directory, found.name) ||
          !FollowsLink(directory + "\\" + found.name, isDirectory, here, bounds, throughLink))
        continue;
    }
    ListedTree::Entry& entry = tree.entries.emplace_back();
    entry.name = found.name.str();
    entry.attributes = found.attributes;
    entry.time = found.time;
    entry.size = found.size;
    if (isDirectory && !found.name.starts_with(".") && FitsBelow(directory, found.name))
      entry.below = std::make_unique<ListedTree>(
          ListBelow(directory + "\\" + found.name, bounds, throughLink || found.link));
  }
  return tree;
}

}  // namespace

bool ByteCounted() { return DiskDirMode || DiskCount == 1; }

ListedTree ListTree(ShortString directory) {
  TrimTrailingChar(directory, '\\');
  return ListBelow(directory, TreeBounds(directory), false);
}

std::int64_t TreeSize(const ListedTree& tree) {
  std::int64_t total = 0;
  for (const ListedTree::Entry& entry : tree.entries) {
    if ((entry.attributes & (plat::kAttrHidden | plat::kAttrSystem | plat::kAttrVolume)) != 0) continue;
    if ((entry.attributes & plat::kAttrDirectory) == 0) {
      total += entry.size;
    } else if (entry.below) {
      total += TreeSize(*entry.below);
    }
  }
  return total;
}

void CopyTree(const ShortString& src, const ListedTree& tree, CopyWindow& window) {
  if (CancelRequested) return;
  const std::unordered_set<std::string> targetNames = NamesIn(InstallDir);
  for (const ListedTree::Entry& entry : tree.entries) {
    const bool fits = FitsBelow(src, entry.name) && FitsBelow(InstallDir, entry.name);
    if ((entry.attributes & plat::kAttrDirectory) != 0) {
      if (entry.below && fits) {
        InstallDir = InstallDir + "\\" + entry.name;
        ForceDirectory(InstallDir, true);
        CopyTree(src + "\\" + entry.name, *entry.below, window);
      }
    } else if (fits && !Normalized(entry.name).contains("DISK.")) {
      CopyFileIfNewer(src + "\\" + entry.name, InstallDir + "\\" + entry.name, entry, targetNames, window);
    }
    if (CancelRequested) return;
  }
  if (InstallDir != InstallRoot) {
    ShortString tail;
    SplitPath(InstallDir, 1, tail);
  } else {
    window.ThisDisk().Fill();
  }
}
