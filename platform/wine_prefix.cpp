// The Wine prefix of a drive map (wine_prefix.h tells what it is and where).
// Divisions: the prefix's name and environment; the making of a new prefix;
// the links that make it follow the map; PrepareWinePrefix over them.
#include "platform/wine_prefix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/drive_map.h"
#include "platform/environment.h"
#include "platform/host_calls_posix.h"
#include "platform/message_pump.h"
#include "platform/program_launch.h"
#include "platform/windows_system.h"

namespace plat {
namespace {

// ---- The prefix's name and environment ----

// Mono and Gecko are not installed (wineboot would offer to download them),
// and Wine's menu builder stays out of the user's desktop menus.
constexpr char kQuietDllOverrides[] = "winemenubuilder.exe=d";
constexpr char kBootDllOverrides[] = "mscoree,mshtml=;winemenubuilder.exe=d";

// A wineboot that has not ended by then never will: it is ended.
constexpr std::uint32_t kBootLimitMs = 1200000;

const Drive* ReadyDrive(char letter) {
  const Drive* drive = FindDrive(letter);
  return drive != nullptr && !drive->notReady && !drive->hostRoot.empty() ? drive : nullptr;
}

// The map as Wine sees it: "C=/srv/qel" and so on, one ready drive a line.
std::string MapForWine() {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (const Drive* drive = ReadyDrive(letter))
      text.append(1, letter).append("=").append(drive->hostRoot).append("\n");
  return text;
}

// FNV-1a: a name that stays the same from one build and host to the next.
std::string KeyOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// ASCII lower case: Wine's names and locale names are ASCII.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool IsUtf8Locale(const std::string& locale) {
  const std::string folded = Folded(locale);
  return folded.find("utf-8") != std::string::npos || folded.find("utf8") != std::string::npos;
}

// dllOverrides: the WINEDLLOVERRIDES to set; null keeps the caller's, or
// sets the quiet ones when the caller has none.
std::vector<std::string> WineChanges(const std::string& prefix, const char* dllOverrides) {
  std::vector<std::string> changes{"WINEPREFIX=" + prefix};
  if (!IsUtf8Locale(CharacterTypeLocale()))
    changes.emplace_back(NonEmptyEnv("LC_ALL") != nullptr ? "LC_ALL=C.UTF-8" : "LC_CTYPE=C.UTF-8");
  if (NonEmptyEnv("WINEDEBUG") == nullptr) changes.emplace_back("WINEDEBUG=-all");
  if (dllOverrides != nullptr || NonEmptyEnv("WINEDLLOVERRIDES") == nullptr)
    changes.emplace_back(std::string("WINEDLLOVERRIDES=") +
                         (dllOverrides != nullptr ? dllOverrides : kQuietDllOverrides));
  return changes;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return Host().stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// ---- The making of a new prefix ----

// One making of a prefix, advanced a step at a time by whoever waits for it:
// the start that began it, or one started by a handler that ran nested in
// its wait, so that neither waits for the other.
class PrefixMaking {
 public:
  PrefixMaking(const WineTools& tools, std::string prefix, std::string map)
      : tools_(tools), prefix_(std::move(prefix)), fresh_(prefix_ + ".new"), map_(std::move(map)) {}
  ~PrefixMaking() {
    if (lockFd_ >= 0) Host().close(lockFd_);
  }
  PrefixMaking(const PrefixMaking&) = delete;
  PrefixMaking& operator=(const PrefixMaking&) = delete;

  // One step; true once the making is over, with its result in Result().
  bool Advance() {
    switch (step_) {
      case Step::kLock: return Lock();
      case Step::kBoot: return Booted();
      case Step::kEnd: return Ended();
      case Step::kDone: return true;
    }
    return true;
  }
  int Result() const { return result_; }

 private:
  enum class Step { kLock, kBoot, kEnd, kDone };

  bool Finish(int result) {
    result_ = result;
    step_ = Step::kDone;
    if (lockFd_ >= 0) Host().close(lockFd_);
    lockFd_ = -1;
    return true;
  }
  // Says why (the start itself is only refused), and leaves no half prefix.
  bool Fail(const std::string& why) {
    Say("Wine's prefix " + prefix_ + " could not be made: " + why);
    std::error_code ignored;
    std::filesystem::remove_all(fresh_, ignored);
    return Finish(kAccessDenied);
  }

  // Takes the lock, then begins wineboot in the fresh directory unless
  // another program has made the prefix meanwhile.
  bool Lock() {
    if (lockFd_ < 0) lockFd_ = Host().open((prefix_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (lockFd_ < 0) return Fail("its lock " + prefix_ + ".lock cannot be opened");
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (Host().fcntl_lock(lockFd_, F_OFD_SETLK, &lock) != 0)
      return errno == EAGAIN || errno == EACCES ? false : Fail("its lock cannot be taken");
    if (IsDirectory(prefix_)) return Finish(kOk);
    std::error_code ignored;
    std::filesystem::remove_all(fresh_, ignored);  // what a killed making left
    if (Host().mkdir(fresh_.c_str(), 0700) != 0 || !WriteMap()) return Fail(fresh_ + " cannot be written");
    if (StartHostChild(tools_.loader, {"wineboot", "--init"},
                       {.environment = WineChanges(fresh_, kBootDllOverrides), .quiet = true},
                       boot_) != kOk)
      return Fail(tools_.loader + " cannot be started");
    bootStart_ = GetClock().TickMs();
    step_ = Step::kBoot;
    return false;
  }

  // DRIVES: which map the prefix is for, for a person who looks.
  bool WriteMap() const {
    const int fd = Host().open((fresh_ + "/DRIVES").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool written = Host().write(fd, map_.data(), map_.size()) == static_cast<ssize_t>(map_.size());
    return Host().close(fd) == 0 && written;
  }

  // Once wineboot has ended (or its time is up), its server is ended too:
  // the registry is written when the server ends, and a fresh prefix has no
  // program of its own that would keep it.
  bool Booted() {
    bootEnded_ = HostChildEnded(boot_, bootStatus_);
    if (!bootEnded_ && GetClock().TickMs() - bootStart_ < kBootLimitMs) return false;
    if (StartHostChild(tools_.server, {"-k"}, {.environment = {"WINEPREFIX=" + fresh_}, .quiet = true},
                       killer_) != kOk)
      killer_ = -1;
    step_ = Step::kEnd;
    return false;
  }

  bool Ended() {
    int status = 0;
    if (killer_ > 0 && !HostChildEnded(killer_, status)) return false;
    killer_ = -1;
    if (!bootEnded_ && !(bootEnded_ = HostChildEnded(boot_, bootStatus_))) return false;
    if (bootStatus_ == 0 && IsDirectory(fresh_ + "/drive_c/windows/system32") &&
        Host().rename(fresh_.c_str(), prefix_.c_str()) == 0)
      return Finish(kOk);
    return Fail("wineboot ended with status " + std::to_string(bootStatus_));
  }

  const WineTools tools_;
  const std::string prefix_;
  const std::string fresh_;
  const std::string map_;
  Step step_ = Step::kLock;
  int result_ = kAccessDenied;
  int lockFd_ = -1;
  pid_t boot_ = -1;
  pid_t killer_ = -1;
  bool bootEnded_ = false;
  int bootStatus_ = -1;
  std::uint32_t bootStart_ = 0;
};

int MakePrefix(const WineTools& tools, const std::string& prefix, const std::string& map) {
  static std::map<std::string, std::shared_ptr<PrefixMaking>> inProgress;
  std::shared_ptr<PrefixMaking>& slot = inProgress[prefix];
  if (!slot) slot = std::make_shared<PrefixMaking>(tools, prefix, map);
  const std::shared_ptr<PrefixMaking> making = slot;
  while (!making->Advance()) WaitForMessageOrTimeout(kPollIntervalMs);
  if (auto found = inProgress.find(prefix); found != inProgress.end() && found->second == making)
    inProgress.erase(found);
  return making->Result();
}

// ---- The links that make the prefix follow the map ----

void PointLink(const std::string& link, const std::string& target) {
  char current[PATH_MAX];
  const ssize_t length = Host().readlink(link.c_str(), current, sizeof current);
  if (length >= 0 && std::string_view(current, static_cast<std::size_t>(length)) == target) return;
  // Made beside it and renamed into place: a program of the prefix that is
  // running meanwhile never finds the letter missing.
  const std::string fresh = link + ".qel" + std::to_string(::getpid());
  Host().unlink(fresh.c_str());
  if (Host().symlink(target.c_str(), fresh.c_str()) == 0 && Host().rename(fresh.c_str(), link.c_str()) != 0)
    Host().unlink(fresh.c_str());
}

void RemoveLink(const std::string& link) {
  struct stat st {};
  if (Host().lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) Host().unlink(link.c_str());
}

// Wine adds letters of its own (z: for "/", drives of media it finds); the
// map's letters replace them.
void FollowDriveMap(const std::string& prefix) {
  const std::string devices = prefix + "/dosdevices";
  Host().mkdir(devices.c_str(), 0777);
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string link = devices + "/" + letter + ":";
    if (const Drive* drive = ReadyDrive(letter)) {
      PointLink(link, drive->hostRoot);
    } else if (letter == 'c') {
      PointLink(link, "../drive_c");
    } else {
      RemoveLink(link);
    }
  }
}

// The names, in any case, of the entries of a host directory that lead
// somewhere (a link that leads nowhere counts as missing).
std::set<std::string> NamesThere(const std::string& dir) {
  std::set<std::string> names;
  DIR* listing = Host().opendir(dir.c_str());
  if (listing == nullptr) return names;
  struct stat st {};
  while (const dirent* entry = Host().readdir(listing))
    if (Host().stat(JoinHostPath(dir, entry->d_name).c_str(), &st) == 0) names.insert(Folded(entry->d_name));
  Host().closedir(listing);
  return names;
}

// Links each entry of from that into lacks (in any case) into into, but the
// one named except. A link that leads nowhere is replaced as PointLink
// replaces one, so that a program of the prefix that starts meanwhile (one
// whose start links the same entries at the same moment) never finds the
// entry missing.
void LinkMissingEntries(const std::string& from, const std::string& into, std::string_view except) {
  const std::set<std::string> there = NamesThere(into);
  DIR* listing = Host().opendir(from.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = Host().readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || Folded(name) == except || there.contains(Folded(name))) continue;
    PointLink(JoinHostPath(into, name), JoinHostPath(from, name));
  }
  Host().closedir(listing);
}

// Wine's Windows tree on the map's C:, where Wine looks for it; its Windows
// directory is C:\WINDOWS, the layer's, made as the layer makes it.
int LinkWineTree(const std::string& prefix) {
  const Drive* c = ReadyDrive('C');
  if (c == nullptr) return kOk;  // C: is Wine's own drive_c
  if (!c->readOnly) {
    const std::string wineC = prefix + "/drive_c";
    LinkMissingEntries(wineC, c->hostRoot, "windows");
    ResolvedPath windows;
    if (ResolveDosPath(CodePage::kAnsi1252, GetWindowsDirectory(), PathNeed::kExisting, windows) == kOk)
      LinkMissingEntries(wineC + "/windows", windows.host, "");
  }
  ResolvedPath system;
  return ResolveDosPath(CodePage::kAnsi1252, "C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL", PathNeed::kExisting, system) ==
                 kOk
             ? kOk
             : kAccessDenied;
}

}  // namespace

// ---- PrepareWinePrefix over them ----

bool FindWine(WineTools& tools) {
  const std::string command = WineCommand();
  if (command.find('/') == std::string::npos) {
    if (!FindOnHostPath(command, tools.loader)) return false;
  } else {
    struct stat st {};
    if (Host().stat(command.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || Host().access(command.c_str(), X_OK) != 0)
      return false;
    tools.loader = command;
  }
  tools.server = tools.loader.substr(0, tools.loader.rfind('/') + 1) + "wineserver";
  return Host().access(tools.server.c_str(), X_OK) == 0 || FindOnHostPath("wineserver", tools.server);
}

std::vector<std::string> WineEnvironment(const std::string& prefix) { return WineChanges(prefix, nullptr); }

int PrepareWinePrefix(const WineTools& tools, std::string& prefix) {
  const std::string map = MapForWine();
  prefix = UserDataDirectory("qel/wine") + "/" + KeyOf(map);
  if (!IsDirectory(prefix)) {
    if (int e = MakePrefix(tools, prefix, map)) return e;
  }
  FollowDriveMap(prefix);
  if (int e = LinkWineTree(prefix)) {
    Say("Wine finds no C:\\WINDOWS\\SYSTEM32 of its prefix " + prefix + " through C:");
    return e;
  }
  return kOk;
}

}  // namespace plat
