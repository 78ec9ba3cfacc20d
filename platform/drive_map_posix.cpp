// The drive map on POSIX: C: is a per-user directory when there is no map,
// and Z: is "/" unless the map names Z, so that every host directory has a
// DOS name.
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/drive_map_host.h"
#include "platform/environment.h"
#include "platform/host_calls_posix.h"

namespace plat {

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

namespace {

std::string DefaultDriveC() { return AbsoluteHostDir(UserDataDirectory("qel/C")); }

}  // namespace

void AddHostDrives(DriveTable& table, bool mapGiven) {
  if (!mapGiven) {
    Drive c;
    c.letter = 'C';
    c.hostRoot = DefaultDriveC();
    table.drives['C' - 'A'] = c;
  }
  if (!table.drives['Z' - 'A']) {
    Drive z;
    z.letter = 'Z';
    z.hostRoot = "/";
    table.drives['Z' - 'A'] = z;
  }
}

std::size_t RootPrefixOf(const std::string& root, const std::string& hostPath) {
  if (root == "/") {
    if (!hostPath.starts_with('/')) return std::string::npos;
  } else if (!hostPath.starts_with(root) || (hostPath.size() != root.size() && hostPath[root.size()] != '/')) {
    return std::string::npos;
  }
  std::size_t prefix = root == "/" ? 1 : root.size();
  while (prefix < hostPath.size() && hostPath[prefix] == '/') ++prefix;
  return prefix;
}

}  // namespace plat
