#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/file_services_host.h"
#include "platform/host_attributes_posix.h"
#include "platform/host_file_posix.h"
#include "platform/name_lookup.h"

namespace plat {

struct HostListing {
  DIR* dir;
};

void HostListingCloser::operator()(HostListing* listing) const {
  Host().closedir(listing->dir);
  delete listing;
}

int StartHostListing(CodePage page, std::string_view dir, std::string_view name, const ResolvedPath& r,
                     FindState& search) {
  if (!HasWildcards(name)) {
    // One name: a lookup, not a scan.
    ResolvedPath entry;
    const std::string full = std::string(dir) + std::string(name);
    if (name != "." && name != ".." && ResolveDosPath(page, full, PathNeed::kExisting, entry) == kOk)
      search.first.push_back(entry.host.substr(entry.host.rfind('/') + 1));
  } else {
    if (!search.atRoot) {
      for (const char* dot : {".", ".."})
        if (MatchesWildcard(page, name, dot)) search.first.emplace_back(dot);
    }
    DIR* d = Host().opendir(r.host.c_str());
    if (d == nullptr) return DosErrorFromHost(errno);
    search.listing.reset(new HostListing{d});
    search.pattern = name;
  }
  return kOk;
}

namespace {

// The next host name of a search to examine and its type as the listing
// gives it (DT_UNKNOWN where it does not say); false at its end.
bool NextCandidate(CodePage page, FindState& search, std::string& hostName, unsigned char& type) {
  type = DT_UNKNOWN;
  if (search.next < search.first.size()) {
    hostName = search.first[search.next++];
    return true;
  }
  std::string bytes;
  while (search.listing) {
    const struct dirent* e = Host().readdir(search.listing->dir);
    if (e == nullptr) {
      search.listing.reset();
      break;
    }
    const std::string_view name(e->d_name);
    if (name == "." || name == ".." || !ShownName(page, name, bytes) || !MatchesWildcard(page, search.pattern, bytes))
      continue;
    hostName = name;
    type = e->d_type;
    return true;
  }
  return false;
}

// The status of what an entry names, links followed, and whether the entry
// itself is a link. A listing that tells the type saves the look at the link.
int EntryStatus(const std::string& hostPath, unsigned char type, FileStatus& st, bool& link) {
  link = type == DT_LNK;
  if (type == DT_UNKNOWN) {
    struct stat entry {};
    if (Host().lstat(hostPath.c_str(), &entry) != 0) return -1;
    link = S_ISLNK(entry.st_mode);
    if (!link) {
      st = StatusOf(entry);
      return 0;
    }
  }
  return StatPath(hostPath.c_str(), st);
}

}  // namespace

int FileServices::FindNext(FindState& search) const {
  std::string hostName;
  unsigned char type = DT_UNKNOWN;
  while (NextCandidate(page_, search, hostName, type)) {
    const bool dotEntry = hostName == "." || hostName == "..";
    const std::string hostPath = dotEntry ? search.hostDir : JoinHostPath(search.hostDir, hostName);
    FileStatus st;
    bool link = false;
    // Gone since the search began: passed over.
    if (EntryStatus(hostPath, dotEntry ? static_cast<unsigned char>(DT_DIR) : type, st, link) != 0) continue;
    if (!IsFileOrDirectory(st)) continue;
    const std::uint8_t attributes = dotEntry ? kAttrDirectory : HostAttributes(hostPath, hostName, st);
    const std::uint8_t special = attributes & (kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume);
    if ((special & ~search.attributeMask) != 0) continue;
    std::string bytes;
    if (!ShownName(page_, hostName, bytes)) continue;
    search.found.name = ShortString(bytes);
    search.found.attributes = attributes;
    search.found.time = DosTimeFromHost(st.modified);
    search.found.size = st.size;
    search.found.link = link;
    return kOk;
  }
  return kNoMoreFiles;
}

}  // namespace plat
