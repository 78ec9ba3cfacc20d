// The name space's current drive and directories, and the DOS names of host
// paths, alike on every host; the resolution of a DOS path is the host's
// (dos_path_posix.cpp, dos_path_win32.cpp).
#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path_host.h"
#include "platform/drive_map_host.h"
#include "platform/name_lookup.h"

namespace plat {
namespace {

struct CurrentDirs {
  unsigned generation = 0;                 // the drive map these belong to
  char drive = 0;                          // 0 until first asked
  std::array<std::string, 26> hostRest{};  // current directory of the other drives, below their root
};

CurrentDirs& Dirs() {
  static CurrentDirs dirs;
  if (dirs.generation != DriveMapGeneration()) {  // a new map: the drives start afresh
    dirs = CurrentDirs();
    dirs.generation = DriveMapGeneration();
  }
  return dirs;
}

// The host's current directory as last asked for, and how long that answer
// holds: for a lookup moment, or while the caller holds the directory.
struct KnownCwd {
  std::string path;
  unsigned moment = 0;  // the lookup moment it was asked in
  int holds = 0;        // CurrentDirectoryHeld objects alive
  bool held = false;    // asked while held: good until the last hold ends
};

KnownCwd& TheKnownCwd() {
  static KnownCwd known;
  return known;
}

void ForgetHostCwd() {
  KnownCwd& known = TheKnownCwd();
  known.moment = 0;
  known.held = false;
}

// "C:\" followed by the names of a host path below the drive's root, in the code page.
ShortString DosPathOnDrive(CodePage page, char letter, std::string_view hostRest) {
  std::string dos(1, letter);
  dos += ":\\";
  for (char c : HostNameToCodePage(page, hostRest)) dos.push_back(c == '/' ? '\\' : c);
  while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  return ShortString(dos);
}

}  // namespace

const std::string& HostCwd() {
  KnownCwd& known = TheKnownCwd();
  if (known.held || (known.moment != 0 && known.moment == CurrentLookupMoment())) return known.path;
  known.path = HostCurrentDirectory();
  known.moment = CurrentLookupMoment();
  known.held = known.holds > 0;
  return known.path;
}

std::string_view HostRestOf(char drive) {
  const Drive* d = FindDrive(drive);
  if (d == nullptr) return {};
  if (drive == CurrentDrive()) {
    const std::string& cwd = HostCwd();
    const std::size_t prefix = RootPrefixOf(d->hostRoot, cwd);
    return prefix == std::string::npos ? std::string_view() : std::string_view(cwd).substr(prefix);
  }
  return Dirs().hostRest[drive - 'A'];
}

void SplitInto(std::string_view text, bool isHostName, char sep1, char sep2, std::vector<Part>& parts) {
  // The next place of each separator, searched for again only once passed.
  std::size_t next1 = text.find(sep1), next2 = sep2 == sep1 ? next1 : text.find(sep2);
  std::size_t start = 0;
  while (start <= text.size()) {
    if (next1 < start) next1 = text.find(sep1, start);
    if (next2 < start) next2 = sep2 == sep1 ? next1 : text.find(sep2, start);
    const std::size_t end = std::min({next1, next2, text.size()});
    const std::string_view name = text.substr(start, end - start);
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();  // ".." at the root stays at the root
    } else if (!name.empty() && name != ".") {
      parts.push_back(Part{name, isHostName});
    }
    start = end + 1;
  }
}

char CurrentDrive() {
  CurrentDirs& dirs = Dirs();
  if (dirs.drive == 0) {
    std::string rest;
    const Drive* d = DriveOfHostPath(HostCwd(), rest);
    dirs.drive = d != nullptr ? d->letter : 'Z';
  }
  return dirs.drive;
}

int TakeDrive(std::string_view& path, ResolvedPath& out) {
  out = ResolvedPath();
  if (path.find('\0') != std::string_view::npos) return kPathNotFound;
  char letter = CurrentDrive();
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  const Drive* drive = FindDrive(letter);
  if (drive == nullptr) return kPathNotFound;
  if (drive->notReady) return kDriveNotReady;
  out.drive = drive;
  return kOk;
}

int GetCurrentDirectory(CodePage page, char drive, ShortString& out) {
  const char letter = drive == 0 ? CurrentDrive() : static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  const Drive* d = FindDrive(letter);
  if (d == nullptr) return kPathNotFound;
  if (d->notReady) return kDriveNotReady;
  out = DosPathOnDrive(page, letter, HostRestOf(letter));
  return kOk;
}

int SetCurrentDirectory(CodePage page, std::string_view dosPath) {
  ResolvedPath r;
  if (int e = ResolveDosPath(page, dosPath, PathNeed::kExisting, r)) return e == kFileNotFound ? kPathNotFound : e;
  if (!r.st.IsDirectory()) return kPathNotFound;
  CurrentDirs& dirs = Dirs();
  const char old = CurrentDrive();
  if (old != r.drive->letter) dirs.hostRest[old - 'A'] = std::string(HostRestOf(old));
  const int changed = ChangeHostDirectory(r.host);
  ForgetHostCwd();  // whatever the host did
  if (changed != kOk) return changed;
  dirs.drive = r.drive->letter;
  return kOk;
}

CurrentDirectoryHeld::CurrentDirectoryHeld() { ++TheKnownCwd().holds; }

CurrentDirectoryHeld::~CurrentDirectoryHeld() {
  if (--TheKnownCwd().holds == 0) ForgetHostCwd();
}

bool HostToDosPath(CodePage page, const std::string& hostPath, ShortString& out) {
  std::string rest;
  const Drive* d = DriveOfHostPath(hostPath, rest);
  if (d == nullptr) return false;
  out = DosPathOnDrive(page, d->letter, rest);
  return true;
}

int FullDosPath(CodePage page, std::string_view dosPath, ShortString& out) {
  ResolvedPath r;
  if (int e = ResolveDosPath(page, dosPath, PathNeed::kExisting, r)) return e;
  const std::string spelled = DiskSpelling(r.host);
  const std::size_t prefix = RootPrefixOf(r.drive->hostRoot, spelled);
  out = DosPathOnDrive(page, r.drive->letter,
                       prefix == std::string::npos ? std::string_view() : std::string_view(spelled).substr(prefix));
  return kOk;
}

int FinalDosPath(CodePage page, std::string_view dosPath, ShortString& out) {
  ResolvedPath r;
  if (int e = ResolveDosPath(page, dosPath, PathNeed::kExisting, r)) return e;
  std::string real;
  if (int e = FinalHostPath(r.host, real)) return e;
  std::string rest;
  const Drive* d = DriveOfHostPath(real, rest);
  if (d == nullptr) return kPathNotFound;
  // Every name must be one the page shows as it is, and the whole must fit:
  // a name shown otherwise, or a path cut short, would name another place.
  std::vector<Part> parts;
  SplitInto(rest, true, kHostSeparators[0], kHostSeparators[1], parts);
  std::size_t length = 3;
  for (const Part& part : parts) {
    std::string bytes;
    if (!ShownName(page, part.name, bytes)) return kPathNotFound;
    length += bytes.size() + 1;
  }
  if (length > ShortString::kMaxLength + 1) return kPathNotFound;
  out = DosPathOnDrive(page, d->letter, rest);
  return kOk;
}

}  // namespace plat
