/*
 * Turns a Windows program's path into the words that start it through env and Wine. The tree's
 * drive map goes along in QEL_DRIVES, its host directories rewritten as paths on Z:. The macros
 * QEL_WINDOWS_BUILD and QEL_WINE go into the paths and words unchecked, so WhyNoWindowsBuild is to
 * be asked first.
 */
#include "tests/cross/under_wine.h"

namespace cross_testing {
namespace {

// A host path as Wine names it: the host's / is drive Z:.
std::string WinePath(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A drive map (LETTER=HOSTDIR[:FLAGS];...) with its directories as Wine names them.
std::string WineDrives(const std::string& drives) {
  std::string wine;
  for (std::size_t start = 0; start < drives.size();) {
    std::size_t end = drives.find(';', start);
    if (end == std::string::npos) end = drives.size();
    const std::string entry = drives.substr(start, end - start);
    // For "D=/m:ro" dir is 2 and flags is 4, which gives "D=Z:\m:ro". Without a '=', npos + 1
    // wraps to 0 and the whole entry is read as a directory.
    const std::size_t dir = entry.find('=') + 1;
    const std::size_t flags = entry.find(':', dir);
    const std::string hostDir = entry.substr(dir, flags == std::string::npos ? std::string::npos : flags - dir);
    // An empty directory stays empty; WinePath would make it "Z:".
    wine += (wine.empty() ? "" : ";") + entry.substr(0, dir) + (hostDir.empty() ? "" : WinePath(hostDir)) +
            (flags == std::string::npos ? "" : entry.substr(flags));
    start = end + 1;
  }
  return wine;
}

}  // namespace

std::string WhyNoWindowsBuild() {
  if (std::string(QEL_WINDOWS_BUILD).empty())
    return "no Windows build given: configure with -DQEL_WINDOWS_BUILD=<a build of cmake/mingw-w64.cmake>";
  if (std::string(QEL_WINE).empty()) return "Wine is not installed";
  return {};
}

std::string WindowsProgram(const std::string& name) { return std::string(QEL_WINDOWS_BUILD) + "/bin/" + name + ".exe"; }

std::string WindowsTestProgram(const std::string& name) {
  return std::string(QEL_WINDOWS_BUILD) + "/tests/" + name + ".exe";
}

std::vector<std::string> UnderWine(const testing_support::DosTree& tree, const std::string& program) {
  // env sets the variables for the started program alone, not for the test itself.
  return {"/usr/bin/env",
          "WINEPREFIX=" + std::string(QEL_WINDOWS_BUILD) + "/wineprefix",
          "WINEDEBUG=-all",
          "QEL_DRIVES=" + WineDrives(tree.drives()),
          QEL_WINE,
          program};
}

}  // namespace cross_testing
