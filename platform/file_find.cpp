#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/host_attributes.h"
#include "platform/host_calls.h"
#include "platform/name_lookup.h"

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
      // On a mismatch the latest "*" takes one more character and matching resumes behind it. For
      // A*C against ABC, the "*" first takes nothing, C fails on B, then the "*" takes B and C
      // fits.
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

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace

struct HostListing {
  DIR* dir;
};

// Closes the directory along with its record, so resetting search.listing is enough to end a scan.
void HostListingCloser::operator()(HostListing* listing) const {
  Host().closedir(listing->dir);
  delete listing;
}

// A final ".*" also accepts a name without a dot, so READ*.* finds README. A final "." asks for no
// dot at all: A*. finds ABC but not ABC.TXT.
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

int FileServices::FindFirst(const ShortString& pattern, std::uint8_t attributeMask, FindState& search) const {
  search = FindState();
  search.attributeMask = attributeMask;
  const std::string_view text = pattern.view();
  std::string_view dir, name;
  if (const std::size_t sep = text.find_last_of("\\/"); sep != std::string_view::npos) {
    dir = text.substr(0, sep + 1);
    name = text.substr(sep + 1);
  } else if (text.size() >= 2 && text[1] == ':') {
    dir = text.substr(0, 2);
    name = text.substr(2);
  } else {
    name = text;
  }

  ResolvedPath r;
  // What is missing here is a directory, even when it is the last component of dir, so code 2
  // becomes 3.
  if (int e = ResolveDosPath(page_, dir, PathNeed::kExisting, r)) return e == kFileNotFound ? kPathNotFound : e;
  if (!S_ISDIR(r.st.st_mode)) return kPathNotFound;
  search.hostDir = r.host;
  search.atRoot = r.isRoot;
  if (name.empty()) return kFileNotFound;

  if (!HasWildcards(name)) {
    // One name: a lookup, not a scan.
    ResolvedPath entry;
    const std::string full = std::string(dir) + std::string(name);
    // A lone "." or ".." would resolve to a directory whose host name is not an entry of hostDir.
    // A failed lookup queues nothing, and FindNext then reports the miss.
    if (name != "." && name != ".." && ResolveDosPath(page_, full, PathNeed::kExisting, entry) == kOk)
      search.first.push_back(entry.host.substr(entry.host.rfind('/') + 1));
  } else {
    // The dot entries are queued here because NextCandidate skips the host's own; a drive's root
    // shows none.
    if (!search.atRoot) {
      for (const char* dot : {".", ".."})
        if (MatchesWildcard(page_, name, dot)) search.first.emplace_back(dot);
    }
    DIR* d = Host().opendir(r.host.c_str());
    if (d == nullptr) return DosErrorFromErrno(errno);
    search.listing.reset(new HostListing{d});
    search.pattern = name;
  }
  const int e = FindNext(search);
  return e == kNoMoreFiles ? kFileNotFound : e;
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
int EntryStatus(const std::string& hostPath, unsigned char type, struct stat& st, bool& link) {
  link = type == DT_LNK;
  if (type == DT_UNKNOWN) {
    if (Host().lstat(hostPath.c_str(), &st) != 0) return -1;
    link = S_ISLNK(st.st_mode);
    if (!link) return 0;
  }
  return Host().stat(hostPath.c_str(), &st);
}

}  // namespace

int FileServices::FindNext(FindState& search) const {
  std::string hostName;
  unsigned char type = DT_UNKNOWN;
  while (NextCandidate(page_, search, hostName, type)) {
    const bool dotEntry = hostName == "." || hostName == "..";
    const std::string hostPath = dotEntry ? search.hostDir : JoinHostPath(search.hostDir, hostName);
    struct stat st {};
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
    search.found.time = DosTimeFromHost(st.st_mtim.tv_sec);
    search.found.size = st.st_size;
    search.found.link = link;
    return kOk;
  }
  return kNoMoreFiles;
}

}  // namespace plat
