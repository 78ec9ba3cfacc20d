#include "platform/name_lookup.h"

#include <sys/inotify.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/dos_path.h"
#include "platform/host_file_posix.h"

namespace plat {
namespace {

// How a host name is spelled against its fold: as the fold itself, which
// nearly every name of a store is, otherwise, or not in UTF-8 at all. folded
// receives the fold, save for a name of ASCII spelled as its fold, which is
// told without decoding it.
enum class Spelling { kAsFold, kOther, kNotUtf8 };

// ASCII without small letters: the same name in every code page and in
// UTF-8, and its own fold.
bool IsAsciiFold(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<std::uint8_t>(c) < 0x80 && !(c >= 'a' && c <= 'z'); });
}

Spelling SpellingOf(std::string_view hostName, std::u32string& folded) {
  if (IsAsciiFold(hostName)) return Spelling::kAsFold;
  bool asFolded = false;
  if (!FoldUtf8(hostName, folded, &asFolded)) return Spelling::kNotUtf8;
  return asFolded ? Spelling::kAsFold : Spelling::kOther;
}

bool IsNetworkFileSystem(const std::string& dir) {
  struct statfs fs {};
  if (Host().statfs(dir.c_str(), &fs) != 0) return true;  // unknown: do not trust events
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:        // NFS
    case 0x517BUL:        // SMB
    case 0xFF534D42UL:    // CIFS
    case 0xFE534D42UL:    // SMB2
    case 0x65735546UL:    // FUSE
    case 0x00C36400UL:    // Ceph
    case 0x01021997UL:    // 9p
    case 0x5346414FUL:    // AFS
      return true;
    default:
      return false;
  }
}

template <typename Visit>
bool ScanDirectory(const std::string& dir, Visit visit) {
  DIR* d = Host().opendir(dir.c_str());
  if (d == nullptr) return false;
  while (struct dirent* e = Host().readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    visit(name);
  }
  Host().closedir(d);
  return true;
}

// The spelling of a name in the code page as its own fold, in UTF-8.
std::string FoldedSpelling(CodePage page, std::string_view bytes) {
  std::string upper(bytes);
  for (char& c : upper) c = static_cast<char>(UpperCase(page, static_cast<std::uint8_t>(c)));
  return AsciiPrefix(upper) == upper.size() ? upper : ToUtf8(page, upper);
}

std::uint64_t SpellingHash(std::string_view utf8) { return std::hash<std::string_view>()(utf8); }

// A multiset of 32-bit fingerprints of hashes in one flat table (open
// addressing, at most three quarters full), some eight bytes a name where a
// node of a standard set takes forty. Two names may share a fingerprint: a
// match only ever sends the caller to the host, which tells.
class HashMultiset {
 public:
  std::size_t size() const { return live_; }
  void Clear() {
    slots_ = std::vector<std::uint32_t>();
    used_ = live_ = 0;
  }
  void Insert(std::uint64_t hash) { InsertStored(Stored(hash)); }
  bool Contains(std::uint64_t hash) const { return Find(Stored(hash)) != kNone; }
  // Takes one of the entries equal to hash out.
  bool EraseOne(std::uint64_t hash) {
    const std::size_t at = Find(Stored(hash));
    if (at == kNone) return false;
    slots_[at] = kGone;
    --live_;
    return true;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0, kGone = 1;
  static constexpr std::size_t kNone = ~std::size_t{0};
  static std::uint32_t Stored(std::uint64_t hash) {
    const auto folded = static_cast<std::uint32_t>(hash ^ (hash >> 32));
    return folded < 2 ? folded + 2 : folded;
  }

  void InsertStored(std::uint32_t stored) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Rehash(std::max<std::size_t>(16, std::bit_ceil(live_ * 2 + 2)));
    std::size_t at = stored & (slots_.size() - 1);
    while (slots_[at] != kEmpty && slots_[at] != kGone) at = (at + 1) & (slots_.size() - 1);
    if (slots_[at] == kEmpty) ++used_;
    slots_[at] = stored;
    ++live_;
  }
  std::size_t Find(std::uint32_t stored) const {
    if (slots_.empty()) return kNone;
    for (std::size_t at = stored & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == kEmpty) return kNone;
      if (slots_[at] == stored) return at;
    }
  }
  void Rehash(std::size_t slots) {
    std::vector<std::uint32_t> old(slots, kEmpty);
    old.swap(slots_);
    used_ = live_ = 0;
    for (const std::uint32_t stored : old)
      if (stored != kEmpty && stored != kGone) InsertStored(stored);
  }

  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;  // slots not empty: entries and the places of those taken out
  std::size_t live_ = 0;
};

// The names of a directory. Those spelled otherwise than their fold (in
// lower or mixed case) are kept by their fold, always. Those spelled as
// their fold, nearly every name of a store, are kept as a hash of the
// spelling while the cache has room for them (kFoldedRoom in all), so that
// a miss is answered without asking the host; a hash that matches only
// means that the caller's stat will find the file. A directory for which
// there is no room (a message store of many thousand waiting messages, a
// gate with as many index files) keeps none of them and is incomplete: a
// stat of the fold's spelling finds them. So the cache takes no more memory
// for a store of a hundred thousand messages than for one of a thousand.
class DirNames {
 public:
  static constexpr std::size_t kFoldedRoom = 65536;

  explicit DirNames(std::size_t& foldedHeld) : foldedHeld_(&foldedHeld) {}
  DirNames(DirNames&& other) noexcept
      : foldedHeld_(other.foldedHeld_),
        complete_(other.complete_),
        folded_(std::move(other.folded_)),
        unfolded_(std::move(other.unfolded_)) {
    other.folded_.Clear();
  }
  DirNames& operator=(DirNames&& other) noexcept {
    Forget();
    foldedHeld_ = other.foldedHeld_;
    complete_ = other.complete_;
    folded_ = std::move(other.folded_);
    unfolded_ = std::move(other.unfolded_);
    other.folded_.Clear();
    return *this;
  }
  ~DirNames() { Forget(); }

  bool complete() const { return complete_; }

  // Whether the directory may hold a name of ASCII spelled as its fold, in
  // that spelling (a match of its hash: the stat that follows tells).
  bool MayHoldAsciiFold(std::string_view name) const {
    return complete_ && IsAsciiFold(name) && folded_.Contains(SpellingHash(name));
  }

  void Add(std::string_view hostName) {
    std::u32string folded;
    const Spelling spelling = SpellingOf(hostName, folded);
    if (spelling == Spelling::kNotUtf8) return;  // no code page can show it
    if (spelling == Spelling::kOther) {
      auto& list = unfolded_[folded];
      if (std::find(list.begin(), list.end(), hostName) == list.end()) list.emplace_back(hostName);
      return;
    }
    if (!complete_) return;
    if (*foldedHeld_ >= kFoldedRoom) return MakeIncomplete();
    folded_.Insert(SpellingHash(hostName));
    ++*foldedHeld_;
  }

  void Remove(std::string_view hostName) {
    std::u32string folded;
    const Spelling spelling = SpellingOf(hostName, folded);
    if (spelling == Spelling::kNotUtf8) return;
    if (spelling == Spelling::kAsFold) {
      if (folded_.EraseOne(SpellingHash(hostName))) --*foldedHeld_;  // one of them: two names may share a hash
      return;
    }
    auto it = unfolded_.find(folded);
    if (it == unfolded_.end()) return;
    std::erase(it->second, hostName);
    if (it->second.empty()) unfolded_.erase(it);
  }

  // The host names that may match a name of the code page: those kept by
  // its fold, and its fold's own spelling where the directory holds it. An
  // incomplete directory asks the host with a stat of that spelling, whose
  // status st receives when it finds the entry (statted); not when it is
  // the name's own spelling and the caller found no entry of it already.
  std::vector<std::string> Candidates(const std::string& dir, CodePage page, std::string_view name,
                                      bool exactMissing, FileStatus& st, bool& statted) const {
    std::vector<std::string> candidates;
    if (!unfolded_.empty())
      if (auto it = unfolded_.find(FoldName(page, name)); it != unfolded_.end()) candidates = it->second;
    std::string folded = FoldedSpelling(page, name);
    statted = false;
    bool there = false;
    if (complete_) {
      there = folded_.Contains(SpellingHash(folded));
    } else if (!exactMissing || folded != ToUtf8(page, name)) {
      there = statted = StatPath(JoinHostPath(dir, folded).c_str(), st) == 0;
    }
    if (there) candidates.push_back(std::move(folded));
    return candidates;
  }

 private:
  void MakeIncomplete() {
    Forget();
    complete_ = false;
  }
  void Forget() {
    *foldedHeld_ -= folded_.size();
    folded_.Clear();
  }

  std::size_t* foldedHeld_;  // the cache's count of folded names held, in all directories
  bool complete_ = true;
  HashMultiset folded_;
  std::unordered_map<std::u32string, std::vector<std::string>> unfolded_;
};

bool PickCandidate(const std::vector<std::string>& candidates, CodePage page, std::string_view exact,
                   std::string& hostName) {
  if (candidates.empty()) return false;
  const std::string* best = nullptr;
  std::string bytes;
  for (const std::string& c : candidates) {
    if (!ShownName(page, c, bytes)) continue;
    if (c == exact) {
      best = &c;
      break;
    }
    if (best == nullptr || c < *best) best = &c;
  }
  if (best == nullptr) return false;
  hostName = *best;
  return true;
}

// A host directory path in the one spelling the cache keeps paths in:
// absolute, no empty, "." or ".." names, no "/" at the end (but "/").
bool IsPlainHostPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  return true;
}

// The cache. Names are kept by directory (by its inotify watch, which is
// one for each directory whatever path reaches it), and paths lead to their
// directory without a stat: a path is kept only while every directory from
// "/" down to it is watched, so that a directory removed, renamed or
// replaced anywhere along it raises an event that drops the path before the
// next lookup uses it. Events are read before every use.
class NameCache {
 public:
  ~NameCache() {
    if (fd_ >= 0) Host().close(fd_);
  }

  // Looks for a name of dir whose spelling differs from the name's own,
  // which the caller looked for and did not find.
  bool Find(const std::string& dir, const FileStatus* dirStat, CodePage page, std::string_view name,
            std::string& hostName) {
    FileStatus st;
    if (dirStat != nullptr) st = *dirStat;
    else if (StatPath(dir.c_str(), st) != 0) return false;
    if (!st.IsDirectory()) return false;
    bool statted = false;
    if (const DirNames* names = CachedNames(dir))
      return PickCandidate(names->Candidates(dir, page, name, true, st, statted), page, ToUtf8(page, name), hostName);
    std::size_t held = 0;  // read for this lookup alone
    DirNames names(held);
    if (!ScanDirectory(dir, [&](std::string_view n) { names.Add(n); })) return false;
    return PickCandidate(names.Candidates(dir, page, name, true, st, statted), page, ToUtf8(page, name), hostName);
  }

  KnownName Known(const std::string& dir, CodePage page, std::string_view name, std::string& hostName,
                  FileStatus& st, bool& statted) {
    statted = false;
    // Events never add a path, so a path not kept needs no read of them.
    if (fd_ < 0) return KnownName::kUnknown;
    auto path = byPath_.find(dir);
    if (path == byPath_.end()) return KnownName::kUnknown;
    // A name the directory held in the very spelling asked for needs no read
    // of the events first: the caller's stat finds it, or, when it has gone
    // since, sends the caller the long way, which reads them.
    if (const DirNames* names = NamesOf(path->second); names != nullptr && names->MayHoldAsciiFold(name)) {
      hostName.assign(name);
      return KnownName::kFound;
    }
    const std::size_t dropped = pathsDropped_;
    Drain();
    if (pathsDropped_ != dropped && (path = byPath_.find(dir)) == byPath_.end()) return KnownName::kUnknown;
    const DirNames* names = NamesOf(path->second);
    if (names == nullptr) return KnownName::kUnknown;
    const std::vector<std::string> candidates = names->Candidates(dir, page, name, false, st, statted);
    if (candidates.empty() || !PickCandidate(candidates, page, ToUtf8(page, name), hostName))
      return KnownName::kMissing;
    statted = statted && hostName == candidates.back();  // the stat was of the name taken
    return KnownName::kFound;
  }

  void Reset() {
    if (fd_ >= 0) Host().close(fd_);
    fd_ = kNotTried;
    byWatch_.clear();
    byPath_.clear();
  }

 private:
  static constexpr int kNotTried = -2;
  static constexpr std::size_t kMaxWatchedDirectories = 4096;
  // What a watch reports: changes of the names of its directory, and of the
  // directory itself. A directory only passed through needs no creations.
  static constexpr std::uint32_t kPathEvents =
      IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
  static constexpr std::uint32_t kNameEvents = kPathEvents | IN_CREATE;

  struct WatchedDir {
    std::vector<std::string> paths;  // the paths kept that lead to it
    std::optional<DirNames> names;   // its names, once read; kept current
  };

  const DirNames* NamesOf(int watch) const {
    const auto it = byWatch_.find(watch);
    return it != byWatch_.end() && it->second.names ? &*it->second.names : nullptr;
  }

  // The current names of a directory, or null when it cannot be cached.
  const DirNames* CachedNames(const std::string& dir) {
    if (!EnsureInotify()) return nullptr;
    Drain();
    if (auto path = byPath_.find(dir); path != byPath_.end())
      if (const DirNames* names = NamesOf(path->second)) return names;
    if (byWatch_.size() >= kMaxWatchedDirectories || IsNetworkFileSystem(dir)) return nullptr;
    // From "/" down: a directory is watched only once the one above it is,
    // so that a change anywhere along the path after its watch raises an
    // event.
    const bool pathWatched = WatchAbove(dir);
    // Watch first, then read: a name created during the read arrives as an
    // event as well and is added once. A link to a directory is followed,
    // as a lookup follows it.
    const int watch = Watch(dir, kNameEvents & ~IN_DONT_FOLLOW);
    if (watch < 0) return nullptr;
    if (!byWatch_[watch].names) {
      DirNames names(foldedHeld_);
      if (!ScanDirectory(dir, [&](std::string_view n) { names.Add(n); })) return nullptr;
      byWatch_[watch].names.emplace(std::move(names));
    }
    // A path that ends in a link is not kept: the link can change unseen.
    if (pathWatched && Watch(dir, kPathEvents) == watch) KeepPath(dir, watch);
    return &*byWatch_[watch].names;
  }

  int Watch(const std::string& dir, std::uint32_t events) {
    const int watch = Host().inotify_add_watch(fd_, dir.c_str(), events | IN_MASK_ADD);
    if (watch >= 0) byWatch_.try_emplace(watch);
    return watch;
  }

  // Watches the directories above dir, from "/" down, and keeps their paths;
  // false when one of them cannot be watched (a link, the limit reached) or
  // dir is not in the one spelling paths are kept in. Such a path is looked
  // up with a stat every time.
  bool WatchAbove(const std::string& dir) {
    if (!IsPlainHostPath(dir) || dir == "/") return false;
    for (std::size_t slash = 0; slash != std::string::npos; slash = dir.find('/', slash + 1)) {
      const std::string above = slash == 0 ? "/" : dir.substr(0, slash);
      if (byPath_.contains(above)) continue;
      if (byWatch_.size() >= kMaxWatchedDirectories) return false;
      const int watch = Watch(above, kPathEvents);
      if (watch < 0) return false;
      KeepPath(above, watch);
    }
    return true;
  }

  void KeepPath(const std::string& path, int watch) {
    if (byPath_.emplace(path, watch).second) byWatch_[watch].paths.push_back(path);
  }

  // Drops every kept path at or below path.
  void DropPaths(const std::string& path) {
    for (auto it = byPath_.begin(); it != byPath_.end();) {
      const std::string& p = it->first;
      const bool below = p.starts_with(path) &&
                         (p.size() == path.size() || p[path.size()] == '/' || path == "/");
      if (!below) {
        ++it;
        continue;
      }
      if (auto w = byWatch_.find(it->second); w != byWatch_.end()) std::erase(w->second.paths, p);
      it = byPath_.erase(it);
      ++pathsDropped_;
    }
  }

  bool EnsureInotify() {
    if (fd_ == kNotTried) fd_ = Host().inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return fd_ >= 0;
  }

  void Drain() {
    if (CurrentLookupMoment() != 0) {
      if (drainedIn_ == CurrentLookupMoment()) return;
      drainedIn_ = CurrentLookupMoment();
    }
    alignas(struct inotify_event) char buffer[16384];
    // A read hands over every queued event that fits; when the room left
    // would have held the largest one, the queue was empty at its end and
    // no second read is needed to learn that.
    constexpr ssize_t kLargestEvent = sizeof(struct inotify_event) * 2 + NAME_MAX + 1;
    for (;;) {
      const ssize_t n = Host().inotify_read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: the queue is empty
      for (ssize_t off = 0; off < n;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + off);
        Apply(*ev);
        off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
      }
      if (static_cast<ssize_t>(sizeof buffer) - n >= kLargestEvent) break;
    }
  }

  void Apply(const struct inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {  // events were lost: forget everything
      for (auto& [watch, dir] : byWatch_) Host().inotify_rm_watch(fd_, watch);
      byWatch_.clear();
      byPath_.clear();
      ++pathsDropped_;
      return;
    }
    auto w = byWatch_.find(ev.wd);
    if (w == byWatch_.end()) return;
    if (ev.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
      const std::vector<std::string> paths = w->second.paths;
      for (const std::string& path : paths) DropPaths(path);
      if (ev.mask & IN_IGNORED) byWatch_.erase(ev.wd);
      else w->second.names.reset();
      return;
    }
    if (ev.len == 0) return;
    const std::string_view name(ev.name);
    if ((ev.mask & IN_ISDIR) && (ev.mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))) {
      const std::vector<std::string> paths = w->second.paths;
      for (const std::string& path : paths) DropPaths(JoinHostPath(path, name));
      w = byWatch_.find(ev.wd);
    }
    if (!w->second.names) return;
    if (ev.mask & (IN_CREATE | IN_MOVED_TO)) w->second.names->Add(name);
    if (ev.mask & (IN_DELETE | IN_MOVED_FROM)) w->second.names->Remove(name);
  }

  int fd_ = kNotTried;
  unsigned drainedIn_ = 0;  // the lookup moment whose events were read
  std::size_t foldedHeld_ = 0;  // folded names held in all directories (DirNames::kFoldedRoom)
  std::unordered_map<int, WatchedDir> byWatch_;
  std::unordered_map<std::string, int> byPath_;  // paths kept, to the watch of their directory
  std::size_t pathsDropped_ = 0;  // paths taken out of byPath_ so far: a look-up before them may be gone
};

NameCache& Cache() {
  static NameCache cache;
  return cache;
}

}  // namespace

bool LookupName(const std::string& hostDir, const FileStatus* dirStat, CodePage page, std::string_view name,
                std::string& hostName) {
  return Cache().Find(hostDir, dirStat, page, name, hostName);
}

KnownName LookupKnownName(const std::string& hostDir, CodePage page, std::string_view name, std::string& hostName,
                          FileStatus& st, bool& statted) {
  statted = false;
  if (!IsHoldableName(name)) return KnownName::kUnknown;  // only its own spelling reaches it
  return Cache().Known(hostDir, page, name, hostName, st, statted);
}

void ResetNameCache() { Cache().Reset(); }

}  // namespace plat
