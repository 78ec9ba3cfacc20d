/*
 * Makes a temporary directory, points the environment into it, and at the end stops the Wine
 * servers before it deletes the directory. Prefixes finds them by looking at the disk, so prefixes
 * made by child programs are ended too.
 */
#include "tests/support/wine_sandbox.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/process.h"
#include "platform/wine_prefix.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

std::string MakeRoot() {
  std::string tmpl = (fs::temp_directory_path() / "qelwine.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  fs::create_directories(tmpl + "/data");
  fs::create_directories(tmpl + "/tmp");
  return fs::canonical(tmpl).string();
}

}  // namespace

// The members are initialised in the order of their declaration: the paths must exist before the
// two ScopedEnv objects take them.
WineSandbox::WineSandbox()
    : root_(MakeRoot()),
      dataHome_(root_ + "/data"),
      tmp_(root_ + "/tmp"),
      data_("XDG_DATA_HOME", dataHome_.c_str()),
      tmpdir_("TMPDIR", tmp_.c_str()) {}

// The variables get their old values only after this body, so the servers are ended with the
// sandbox's environment still set.
WineSandbox::~WineSandbox() {
  EndServers();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string WineSandbox::Missing(const std::string& probe) {
  plat::WineTools wine;
  if (!plat::FindWine(wine)) return "no Wine (install Debian's wine, or name it in QEL_WINE)";
  if (probe.empty() || !fs::exists(probe)) return "no Windows stand-in module (a build without mingw-w64)";
  return {};
}

std::vector<std::string> WineSandbox::Prefixes() const {
  std::vector<std::string> prefixes;
  std::error_code ec;
  // With ec, a directory that does not exist yet gives an empty list instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(dataHome_ + "/qel/wine", ec))
    if (entry.is_directory() && entry.path().extension().empty()) prefixes.push_back(entry.path().string());
  return prefixes;
}

void WineSandbox::EndServers() const {
  plat::WineTools wine;
  if (!plat::FindWine(wine)) return;
  for (const std::string& prefix : Prefixes()) {
    int status = 0;
    plat::SpawnHostProgram(wine.server, {"-k"},
                           {.environment = {"WINEPREFIX=" + prefix}, .quiet = true}, true, &status);
  }
}

}  // namespace testing_support
