#include "platform/drive_map.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.h"
#include "platform/host_calls.h"

namespace plat {
namespace {

struct DriveTable {
  std::array<std::optional<Drive>, 26> drives;
};

// A host directory as an absolute path without links, "." or "..": the
// part of it that exists as the host resolves it, the rest as written.
std::string AbsoluteHostDir(const std::string& dir) {
  std::filesystem::path path(dir);
  if (path.is_relative()) {
    char cwd[PATH_MAX];
    if (Host().getcwd(cwd, sizeof cwd) != nullptr) path = std::filesystem::path(cwd) / path;
  }
  path = path.lexically_normal();
  std::filesystem::path missing;
  for (std::filesystem::path existing = path; !existing.empty(); existing = existing.parent_path()) {
    if (char* resolved = Host().realpath(existing.c_str(), nullptr)) {
      path = (std::filesystem::path(resolved) / missing).lexically_normal();
      std::free(resolved);
      break;
    }
    if (existing == existing.root_path()) break;
    missing = existing.filename() / missing;
  }
  std::string s = path.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Splits "HOSTDIR[:FLAGS]": the part after the last ":" counts as flags only
// when every word of it is a known flag, so host directories may hold ":".
bool ParseFlags(std::string_view text, Drive& drive) {
  Drive parsed = drive;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (word == "ro") parsed.readOnly = true;
    else if (word == "notready") parsed.notReady = true;
    else if (word == "upper") parsed.casePolicy = CasePolicy::kUpper;
    else if (word == "mixed") parsed.casePolicy = CasePolicy::kMixed;
    else return false;
    start = end + 1;
  }
  drive = parsed;
  return true;
}

bool ParseEntry(std::string_view entry, Drive& drive) {
  if (entry.size() < 2 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0]))) return false;
  drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
  std::string_view rest = entry.substr(2);
  const std::size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos && ParseFlags(rest.substr(colon + 1), drive)) rest = rest.substr(0, colon);
  if (rest.empty() && !drive.notReady) return false;
  if (!rest.empty()) drive.hostRoot = AbsoluteHostDir(std::string(rest));
  return true;
}

std::string DefaultDriveC() { return AbsoluteHostDir(UserDataDirectory("qel/C")); }

DriveTable Load() {
  DriveTable table;
  const char* env = std::getenv("QEL_DRIVES");
  if (env == nullptr || *env == 0) {
    Drive c;
    c.letter = 'C';
    c.hostRoot = DefaultDriveC();
    table.drives['C' - 'A'] = c;
  } else {
    std::string_view list(env);
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find(';', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view entry = list.substr(start, end - start);
      Drive drive;
      if (!entry.empty()) {
        if (ParseEntry(entry, drive)) {
          table.drives[drive.letter - 'A'] = drive;
        } else {
          std::fprintf(stderr, "QEL_DRIVES: entry \"%.*s\" ignored (expected LETTER=HOSTDIR[:FLAGS])\n",
                       static_cast<int>(entry.size()), entry.data());
        }
      }
      start = end + 1;
    }
  }
  if (!table.drives['Z' - 'A']) {
    Drive z;
    z.letter = 'Z';
    z.hostRoot = "/";
    table.drives['Z' - 'A'] = z;
  }
  return table;
}

DriveTable& Table() {
  static DriveTable table = Load();
  return table;
}

}  // namespace

const Drive* FindDrive(char letter) {
  const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index < 0 || index >= 26) return nullptr;
  const auto& slot = Table().drives[index];
  return slot ? &*slot : nullptr;
}

const Drive* DriveOfHostPath(const std::string& hostPath, std::string& rest) {
  const Drive* best = nullptr;
  for (const auto& slot : Table().drives) {
    if (!slot || slot->hostRoot.empty() || slot->notReady) continue;
    const std::string& root = slot->hostRoot;
    const bool covers = root == "/" ? hostPath.starts_with("/")
                                    : hostPath.starts_with(root) &&
                                          (hostPath.size() == root.size() || hostPath[root.size()] == '/');
    if (covers && (best == nullptr || root.size() > best->hostRoot.size())) best = &*slot;
  }
  if (best == nullptr) return nullptr;
  rest = hostPath.substr(best->hostRoot == "/" ? 1 : best->hostRoot.size());
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return best;
}

namespace {
unsigned g_generation = 0;
}

void ReloadDriveMap() {
  Table() = Load();
  ++g_generation;
}

unsigned DriveMapGeneration() { return g_generation; }

}  // namespace plat
