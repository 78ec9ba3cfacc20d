#include "platform/dos_path.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path_host.h"
#include "platform/host_file_posix.h"
#include "platform/name_lookup.h"

namespace plat {
namespace {

int ErrnoToResolveError(int err) {
  if (err == ENOENT || err == ENOTDIR) return kPathNotFound;
  return DosErrorFromHost(err);
}

}  // namespace

std::string HostCurrentDirectory() {
  char buffer[PATH_MAX];
  return Host().getcwd(buffer, sizeof buffer) == nullptr ? "/" : buffer;
}

int ChangeHostDirectory(const std::string& hostDir) {
  return Host().chdir(hostDir.c_str()) == 0 ? kOk : ErrnoToResolveError(errno);
}

// A resolution finds each name in the spelling of the disk.
std::string DiskSpelling(const std::string& hostPath) { return hostPath; }

int FinalHostPath(const std::string& hostPath, std::string& real) {
  char* resolved = Host().realpath(hostPath.c_str(), nullptr);
  if (resolved == nullptr) return ErrnoToResolveError(errno);
  real = resolved;
  std::free(resolved);
  return kOk;
}

const char kHostSeparators[2] = {'/', '/'};

std::string JoinHostPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

namespace {

// A name as the host spells it, put at the end of text: a host name as it
// is, a name of the program in UTF-8, upper-cased under the upper policy.
void AppendSpelled(CodePage page, bool upper, std::string& text, const Part& part) {
  std::string_view name = part.name;
  if (part.isHostName) return void(text.append(name));
  if (!upper) {  // ASCII is itself in both code pages, and in UTF-8
    const std::size_t ascii = AsciiPrefix(name);
    text.append(name.substr(0, ascii));
    name.remove_prefix(ascii);
  }
  for (const char c : name) {
    const std::uint8_t byte = upper ? UpperCase(page, static_cast<std::uint8_t>(c)) : static_cast<std::uint8_t>(c);
    if (byte < 0x80) text.push_back(static_cast<char>(byte));
    else AppendUtf8(text, ToUnicode(page, byte));
  }
}

// The host path of the directory that the first count parts lead to, each
// spelled as the program wrote it.
std::string SpelledDirectory(CodePage page, const Drive& drive, const std::vector<Part>& parts, std::size_t count) {
  const bool upper = drive.casePolicy == CasePolicy::kUpper;
  std::string host = drive.hostRoot;
  for (std::size_t i = 0; i < count; ++i) {
    if (host.back() != '/') host.push_back('/');
    AppendSpelled(page, upper, host, parts[i]);
  }
  return host;
}

// The directories that names were last looked for in, as their exact
// spelling on the host. A program names the files of a few directories over
// and over (the sorter those of each gate, for every message), and that
// spelling follows from the text alone, given the drive map and the current
// directory of the drive, which each entry holds to.
class SpelledDirectories {
 public:
  // dirText: a path of the program without its drive, up to and with the
  // separator before its last name; rest: the drive's current directory.
  const std::string& Of(CodePage page, const Drive& drive, std::string_view rest, std::string_view dirText) {
    // Two places an entry may have, so that two directories used in turn
    // seldom push each other out.
    const std::size_t hash = std::hash<std::string_view>()(dirText);
    Entry* const places[] = {&entries_[hash % entries_.size()], &entries_[(hash / entries_.size()) % entries_.size()]};
    ++uses_;
    for (Entry* e : places) {
      if (e->letter == drive.letter && e->generation == DriveMapGeneration() && e->page == page &&
          e->dirText == dirText && e->rest == rest) {
        e->lastUse = uses_;
        return e->spelled;
      }
    }
    Entry& e = *(places[0]->lastUse <= places[1]->lastUse ? places[0] : places[1]);
    std::vector<Part> parts;
    SplitInto(rest, true, '/', '/', parts);
    SplitInto(dirText, false, '\\', '/', parts);
    e = Entry{drive.letter, DriveMapGeneration(), page, uses_, std::string(rest), std::string(dirText),
              SpelledDirectory(page, drive, parts, parts.size())};
    return e.spelled;
  }

 private:
  struct Entry {
    char letter = 0;  // 0: none yet
    unsigned generation = 0;
    CodePage page = CodePage::kOem850;
    std::uint64_t lastUse = 0;
    std::string rest, dirText, spelled;
  };
  std::array<Entry, 64> entries_;
  std::uint64_t uses_ = 0;
};

// ResolveDosPath, or with spellOnly the host path as the program spells it
// without asking the host (SpelledHostPath).
int Resolve(CodePage page, std::string_view path, PathNeed need, ResolvedPath& out, bool spellOnly) {
  if (int e = TakeDrive(path, out)) return e;
  const Drive* drive = out.drive;

  const bool upper = drive->casePolicy == CasePolicy::kUpper;
  const bool fromRoot = !path.empty() && (path[0] == '\\' || path[0] == '/');
  const std::string_view rest = fromRoot ? std::string_view() : HostRestOf(drive->letter);
  // The thread's own (a resolution never starts another), kept from one
  // resolution to the next: the parts take no allocation, and the spelling
  // of each directory is remembered. The path is split into its parts only
  // where a name on the way has to be looked at.
  thread_local SpelledDirectories spelledDirectories;
  thread_local std::vector<Part> parts;
  parts.clear();
  auto split = [&]() {
    if (!parts.empty()) return;
    SplitInto(rest, true, '/', '/', parts);
    SplitInto(path, false, '\\', '/', parts);
  };
  auto spelled = [&](const Part& part) {
    std::string name;
    AppendSpelled(page, upper, name, part);
    return name;
  };

  // The exact spelling of the whole path first: one stat when it is right.
  // Its directory's spelling mostly comes from the last path named in it.
  std::size_t lastStart = path.size();
  while (lastStart > 0 && path[lastStart - 1] != '\\' && path[lastStart - 1] != '/') --lastStart;
  const std::string_view lastName = path.substr(lastStart);
  std::string parent;
  Part last{lastName, false};
  if (!lastName.empty() && lastName != "." && lastName != "..") {
    parent = spelledDirectories.Of(page, *drive, rest, path.substr(0, path.size() - lastName.size()));
  } else {
    split();
    if (parts.empty()) {
      out.isRoot = true;
      out.host = drive->hostRoot;
      out.hostParent = drive->hostRoot;
      if (spellOnly) return kOk;
      if (StatPath(out.host.c_str(), out.st) != 0) return ErrnoToResolveError(errno);
      out.exists = true;
      return kOk;
    }
    parent = SpelledDirectory(page, *drive, parts, parts.size() - 1);
    last = parts.back();
  }
  std::string host;
  host.reserve(parent.size() + last.name.size() * 3 + 1);
  host = parent;
  if (host.back() != '/') host.push_back('/');
  AppendSpelled(page, upper, host, last);
  if (spellOnly) {
    out.host = std::move(host);
    out.hostParent = std::move(parent);
    return kOk;
  }
  // Where the cache keeps the directory's names, it answers a miss without a
  // stat of its own: nothing but the read of its events. A hit costs a stat
  // either way, so a file expected to be there is asked of the host first.
  const bool cacheable = !upper && !last.isHostName;
  bool statted = false;
  auto askCache = [&]() {
    std::string found;
    const KnownName known = LookupKnownName(parent, page, last.name, found, out.st, statted);
    if (known == KnownName::kFound) host = JoinHostPath(parent, found);
    return known;
  };
  // Each of these ends the resolution: the strings are the answer's now.
  auto missing = [&]() {  // host is still the name as spelled
    out.hostParent = std::move(parent);
    out.host = std::move(host);
    return MayBeMissing(need) ? kOk : kFileNotFound;
  };
  auto present = [&]() {
    out.host = std::move(host);
    out.hostParent = std::move(parent);
    out.exists = true;
    return kOk;
  };
  if (cacheable && need != PathNeed::kOpening && askCache() == KnownName::kMissing) return missing();
  if (statted || StatPath(host.c_str(), out.st) == 0) return present();
  if (errno != ENOENT && errno != ENOTDIR) return DosErrorFromHost(errno);
  // Under the upper policy the spelling asked for is the only one there is:
  // the stats below would only tell which component is missing.
  if (upper && need == PathNeed::kPresence) return kFileNotFound;
  if (upper && need == PathNeed::kCreating) return missing();
  if (cacheable && need == PathNeed::kOpening) {
    const KnownName known = askCache();
    if (known == KnownName::kMissing) return missing();
    if (known == KnownName::kFound && (statted || StatPath(host.c_str(), out.st) == 0)) return present();
  }
  host = JoinHostPath(parent, spelled(last));

  // Most misses are of the last name only: its directory is spelled right.
  FileStatus parentStat;
  if (StatPath(parent.c_str(), parentStat) == 0 && parentStat.IsDirectory()) {
    std::string found;
    out.hostParent = parent;
    if (!upper && !last.isHostName && LookupName(parent, &parentStat, page, last.name, found)) {
      out.host = JoinHostPath(parent, found);
      if (StatPath(out.host.c_str(), out.st) == 0) {
        out.exists = true;
        return kOk;
      }
    }
    out.host = host;
    return MayBeMissing(need) ? kOk : kFileNotFound;
  }

  // Some component is spelled otherwise on the host: walk them one by one.
  split();
  host = drive->hostRoot;
  bool hostStatKnown = false;  // out.st holds the status of host (not yet for the root)
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool isLast = i + 1 == parts.size();
    const FileStatus hostStat = out.st;
    std::string candidate = JoinHostPath(host, spelled(parts[i]));
    int err = StatPath(candidate.c_str(), out.st) == 0 ? 0 : errno;
    std::string found;
    if (err == ENOENT && !upper && !parts[i].isHostName &&
        LookupName(host, hostStatKnown ? &hostStat : nullptr, page, parts[i].name, found)) {
      candidate = JoinHostPath(host, found);
      err = StatPath(candidate.c_str(), out.st) == 0 ? 0 : errno;
    }
    if (err != 0) {
      if (err != ENOENT && err != ENOTDIR) return DosErrorFromHost(err);
      // A name is missing from its directory only when the directory is
      // there; a drive whose host directory has gone has no path at all.
      if (!isLast || (i == 0 && StatPath(host.c_str(), out.st) != 0)) return kPathNotFound;
      out.hostParent = host;
      out.host = JoinHostPath(host, spelled(parts[i]));
      return MayBeMissing(need) ? kOk : kFileNotFound;
    }
    if (!isLast && !out.st.IsDirectory()) return kPathNotFound;
    out.hostParent = host;
    host = candidate;
    hostStatKnown = true;
  }
  out.host = host;
  out.exists = true;
  return kOk;
}

}  // namespace

int ResolveDosPath(CodePage page, std::string_view path, PathNeed need, ResolvedPath& out) {
  return Resolve(page, path, need, out, false);
}

int SpelledHostPath(CodePage page, std::string_view dosPath, ResolvedPath& out) {
  return Resolve(page, dosPath, PathNeed::kOpening, out, true);
}

}  // namespace plat
