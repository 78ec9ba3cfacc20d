/*
 * Finds the entry of a host directory that matches a code-page name once both are folded to upper
 * case. LookupName folds the wanted name and hands it to one process-wide NameCache, which answers
 * from a map of folded names to host spellings. Each cached lookup first applies the queued
 * inotify events to that map, so the order is drain, then search. Directories that cannot be
 * cached are scanned for the single lookup. Matches pass through ShownName before one is chosen.
 */
#include "platform/name_lookup.h"

#include <sys/inotify.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "platform/host_calls.h"

namespace plat {
namespace {

// Folds a UTF-8 host name; false when it is not valid UTF-8.
bool FoldUtf8(std::string_view utf8, std::u32string& folded) {
  folded.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    // DecodeUtf8 advances i, which is why the loop header has no step.
    if (!DecodeUtf8(utf8, i, ch)) return false;
    folded.push_back(UpperCase(ch));
  }
  return true;
}

bool IsNetworkFileSystem(const std::string& dir) {
  struct statfs fs {};
  if (Host().statfs(dir.c_str(), &fs) != 0) return true;  // unknown: do not trust events
  // The cast keeps constants with the top bit set, such as 0xFF534D42, comparable where f_type is
  // a signed 32-bit type.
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

// visit gets a view into the dirent, which the next readdir may overwrite, so a visitor must copy
// what it keeps, as AddName does.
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

struct DirKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirKey&) const = default;
};
struct DirKeyHash {
  std::size_t operator()(const DirKey& k) const noexcept {
    // For dev 1 and ino 5 the hashed value is 2^40 + 5. Different keys may collide here;
    // operator== still tells them apart.
    return std::hash<unsigned long long>()((static_cast<unsigned long long>(k.dev) << 40) ^ k.ino);
  }
};

using NamesByFold = std::unordered_map<std::u32string, std::vector<std::string>>;

void AddName(NamesByFold& names, std::string_view hostName) {
  std::u32string folded;
  if (!FoldUtf8(hostName, folded)) return;  // not UTF-8: no code page can show it
  auto& list = names[folded];
  // "Foo" and "FOO" share one key and both stay in its list. The search makes a repeated add
  // harmless.
  if (std::find(list.begin(), list.end(), hostName) == list.end()) list.emplace_back(hostName);
}

void RemoveName(NamesByFold& names, std::string_view hostName) {
  std::u32string folded;
  if (!FoldUtf8(hostName, folded)) return;
  auto it = names.find(folded);
  if (it == names.end()) return;
  std::erase(it->second, hostName);
  // An emptied list is dropped with its key, so every key in the map has at least one host name.
  if (it->second.empty()) names.erase(it);
}

bool PickCandidate(const std::vector<std::string>& candidates, CodePage page, std::string& hostName) {
  const std::string* best = nullptr;
  std::string bytes;
  for (const std::string& c : candidates) {
    if (!ShownName(page, c, bytes)) continue;
    // The order is by bytes: of "README.TXT" and "readme.txt" the first wins, as 'R' (0x52) sorts
    // before 'r' (0x72). The result therefore does not depend on the order in which readdir
    // returned them.
    if (best == nullptr || c < *best) best = &c;
  }
  if (best == nullptr) return false;
  hostName = *best;
  return true;
}

class NameCache {
 public:
  ~NameCache() {
    if (fd_ >= 0) Host().close(fd_);
  }

  bool Find(const std::string& dir, const struct stat* dirStat, CodePage page, const std::u32string& key,
            std::string& hostName) {
    struct stat st {};
    if (dirStat != nullptr) st = *dirStat;
    else if (Host().stat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    if (const NamesByFold* names = CachedNames(dir, DirKey{st.st_dev, st.st_ino})) {
      auto it = names->find(key);
      // A miss in a cached directory ends here, without a scan.
      return it != names->end() && PickCandidate(it->second, page, hostName);
    }
    NamesByFold names;
    if (!ScanDirectory(dir, [&](std::string_view name) { AddName(names, name); })) return false;
    auto it = names.find(key);
    return it != names.end() && PickCandidate(it->second, page, hostName);
  }

  // Closing the descriptor also ends its watches, so both maps must be emptied with it. Setting
  // kNotTried lets the next lookup open inotify again.
  void Reset() {
    if (fd_ >= 0) Host().close(fd_);
    fd_ = kNotTried;
    dirs_.clear();
    byWatch_.clear();
  }

 private:
  static constexpr int kNotTried = -2;
  static constexpr std::size_t kMaxWatchedDirectories = 4096;

  struct CachedDir {
    int watch = -1;
    NamesByFold names;
  };

  // The current names of a directory, or null when it cannot be cached.
  const NamesByFold* CachedNames(const std::string& dir, const DirKey& key) {
    if (!EnsureInotify()) return nullptr;
    // Must come before the search of dirs_, because applying events can erase entries as well as
    // change them.
    Drain();
    if (auto it = dirs_.find(key); it != dirs_.end()) return &it->second.names;
    // Nothing is evicted at the limit: directories already cached stay, and further ones are
    // scanned on each lookup.
    if (dirs_.size() >= kMaxWatchedDirectories || IsNetworkFileSystem(dir)) return nullptr;
    // Watch first, then read: a name created during the read arrives as an
    // event as well and is added once.
    const int watch = Host().inotify_add_watch(
        fd_, dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR);
    if (watch < 0) return nullptr;
    CachedDir cached;
    cached.watch = watch;
    if (!ScanDirectory(dir, [&](std::string_view name) { AddName(cached.names, name); })) {
      Host().inotify_rm_watch(fd_, watch);
      return nullptr;
    }
    // The same directory seen through another path shares the watch.
    if (auto old = byWatch_.find(watch); old != byWatch_.end()) dirs_.erase(old->second);
    byWatch_[watch] = key;
    return &(dirs_[key] = std::move(cached)).names;
  }

  bool EnsureInotify() {
    // A failed call leaves -1, which differs from kNotTried (-2), so the failure is remembered and
    // not retried until Reset.
    if (fd_ == kNotTried) fd_ = Host().inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return fd_ >= 0;
  }

  void Drain() {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = Host().inotify_read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: the queue is empty
      for (ssize_t off = 0; off < n;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + off);
        Apply(*ev);
        // Events vary in size: len counts the name with its padding. With a 16-byte header and len
        // 16, the next event starts 32 bytes on.
        off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
      }
    }
  }

  void Apply(const struct inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {  // events were lost: forget everything
      // Removing a watch queues IN_IGNORED for it. As byWatch_ is emptied here, those late events
      // find no entry and are skipped.
      for (auto& [watch, key] : byWatch_) Host().inotify_rm_watch(fd_, watch);
      dirs_.clear();
      byWatch_.clear();
      return;
    }
    auto w = byWatch_.find(ev.wd);
    if (w == byWatch_.end()) return;
    if (ev.mask & IN_IGNORED) {
      dirs_.erase(w->second);
      byWatch_.erase(w);
      return;
    }
    auto d = dirs_.find(w->second);
    // Events about the directory itself carry no name. IN_DELETE_SELF stops here, and the
    // IN_IGNORED that follows it removes the entry.
    if (d == dirs_.end() || ev.len == 0) return;
    const std::string_view name(ev.name);
    if (ev.mask & (IN_CREATE | IN_MOVED_TO)) AddName(d->second.names, name);
    if (ev.mask & (IN_DELETE | IN_MOVED_FROM)) RemoveName(d->second.names, name);
  }

  int fd_ = kNotTried;
  std::unordered_map<DirKey, CachedDir, DirKeyHash> dirs_;
  std::unordered_map<int, DirKey> byWatch_;
};

NameCache& Cache() {
  static NameCache cache;
  return cache;
}

}  // namespace

bool IsHoldableName(std::string_view bytes) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
  // below 32. An empty name passes.
  for (char c : bytes)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return false;
  return true;
}

bool ShownName(CodePage page, std::string_view hostName, std::string& bytes) {
  return FromUtf8(page, hostName, bytes) && IsHoldableName(bytes);
}

std::u32string FoldName(std::string_view utf8) {
  std::u32string folded;
  FoldUtf8(utf8, folded);
  return folded;
}

std::u32string FoldName(CodePage page, std::string_view bytes) {
  std::u32string folded;
  folded.reserve(bytes.size());
  // Each byte gives one character, and UpperCase is the same fold FoldUtf8 applies, so these keys
  // compare equal to those stored from host names.
  for (char c : bytes) folded.push_back(UpperCase(ToUnicode(page, static_cast<std::uint8_t>(c))));
  return folded;
}

bool LookupName(const std::string& hostDir, const struct stat* dirStat, CodePage page, std::string_view name,
                std::string& hostName) {
  return Cache().Find(hostDir, dirStat, page, FoldName(page, name), hostName);
}

void ResetNameCache() { Cache().Reset(); }

}  // namespace plat
