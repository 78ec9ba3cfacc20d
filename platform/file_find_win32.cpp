// Find first / find next on Win32: the directory is listed whole-name by
// FindFirstFileW and matched by the layer's own wildcard rules, so that a
// search finds what it finds on every host (no short name matches, "*.MSG"
// does not find M.MSGX).
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/file_services_host.h"
#include "platform/name_lookup.h"
#include "platform/win32_host.h"

namespace plat {

struct HostListing {
  HANDLE search;
  WIN32_FIND_DATAW entry;  // the next entry, not yet looked at
  bool hasEntry;
};

void HostListingCloser::operator()(HostListing* listing) const {
  Host().FindClose(listing->search);
  delete listing;
}

int StartHostListing(CodePage page, std::string_view, std::string_view name, const ResolvedPath& r,
                     FindState& search) {
  if (name == "." || name == "..") {
    if (!search.atRoot) search.first.emplace_back(name);
  } else {
    if (HasWildcards(name) && !search.atRoot) {
      for (const char* dot : {".", ".."})
        if (MatchesWildcard(page, name, dot)) search.first.emplace_back(dot);
    }
    // One name is listed by itself (in the disk's spelling), a pattern by
    // the whole directory.
    const std::string listed = JoinHostPath(r.host, HasWildcards(name) ? std::string("*") : ToUtf8(page, name));
    auto listing = std::make_unique<HostListing>();
    listing->search = Host().FindFirstFileW(Wide(listed).c_str(), &listing->entry);
    if (listing->search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) return DosErrorFromHost(error);
    } else {
      listing->hasEntry = true;
      search.listing.reset(listing.release());
    }
    search.pattern = name;
  }
  return kOk;
}

namespace {

// The status and attributes of what a symbolic link names (an open follows
// it): false for a link that leads nowhere.
bool LinkTarget(const std::string& hostPath, FileStatus& st, DWORD& attributes) {
  const ScopedHandle file(Host().CreateFileW(Wide(hostPath).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (file.get() == INVALID_HANDLE_VALUE || !Host().GetFileInformationByHandle(file.get(), &info)) return false;
  st = StatusOf(info.dwFileAttributes, info.ftLastWriteTime, info.nFileSizeHigh, info.nFileSizeLow);
  attributes = info.dwFileAttributes;
  return true;
}

}  // namespace

int FileServices::FindNext(FindState& search) const {
  std::string bytes;
  while (search.next < search.first.size()) {
    const std::string& dot = search.first[search.next++];
    FileStatus st;
    if (!StatPath(search.hostDir, st)) continue;
    search.found.name = ShortString(dot);
    search.found.attributes = kAttrDirectory;
    search.found.time = DosTimeFromHost(st.modified);
    search.found.size = 0;
    if ((kAttrDirectory & ~search.attributeMask) != 0) continue;
    return kOk;
  }
  while (search.listing && search.listing->hasEntry) {
    const WIN32_FIND_DATAW entry = search.listing->entry;
    search.listing->hasEntry = Host().FindNextFileW(search.listing->search, &search.listing->entry) != 0;
    const std::string hostName = Utf8(entry.cFileName);
    if (hostName == "." || hostName == ".." || !ShownName(page_, hostName, bytes) ||
        !MatchesWildcard(page_, search.pattern, bytes))
      continue;
    // A symbolic link is listed as itself; the search tells what it names.
    const bool link =
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
    FileStatus st = StatusOf(entry.dwFileAttributes, entry.ftLastWriteTime, entry.nFileSizeHigh, entry.nFileSizeLow);
    DWORD hostAttributes = entry.dwFileAttributes;
    // A link that leads nowhere names nothing a program can use.
    if (link && !LinkTarget(JoinHostPath(search.hostDir, hostName), st, hostAttributes)) continue;
    if (!IsFileOrDirectory(st)) continue;
    const auto attributes = static_cast<std::uint8_t>(
        hostAttributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
    const std::uint8_t special = attributes & (kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume);
    if ((special & ~search.attributeMask) != 0) continue;
    search.found.name = ShortString(bytes);
    search.found.attributes = attributes;
    search.found.time = DosTimeFromHost(st.modified);
    search.found.size = st.size;
    search.found.link = link;
    return kOk;
  }
  search.listing.reset();
  return kNoMoreFiles;
}

}  // namespace plat
