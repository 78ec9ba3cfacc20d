// Prints what a DOS name lookup costs under the two case policies of a
// drive, over a directory of many files: exact hits, hits whose spelling
// differs from the host name, and misses (the sorter probes many names that
// do not exist). Figures only; nothing passes or fails.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/drive_map.h"
#include "platform/file_services.h"
#include "platform/name_lookup.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;
constexpr int kLookups = 20000;

double MicrosPerLookup(const char* drive, const char* probe) {
  int found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLookups; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s:\\FILES\\%s%05d.MSG", drive, probe, i % kFiles);
    found += plat::Dos().Exists(name) ? 1 : 0;
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (found < 0) std::printf("impossible\n");  // keeps the lookups from being optimised away
  return us / kLookups;
}

void Fill(const std::string& dir, bool lower) {
  fs::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, lower ? "/m%05d.msg" : "/M%05d.MSG", i);
    ::close(::open((dir + name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/qelbench.XXXXXX";
  const std::string root = ::mkdtemp(tmpl);
  Fill(root + "/upper/FILES", false);
  Fill(root + "/mixed/FILES", false);
  Fill(root + "/lower/FILES", true);
  const std::string drives = "U=" + root + "/upper:upper;M=" + root + "/mixed;L=" + root + "/lower";
  ::setenv("QEL_DRIVES", drives.c_str(), 1);
  plat::ReloadDriveMap();

  std::printf("DOS name lookup over a directory of %d files, %d lookups each (microseconds per lookup)\n", kFiles,
              kLookups);
  std::printf("  %-46s %8.2f\n", "upper policy, exact hit", MicrosPerLookup("U", "M"));
  std::printf("  %-46s %8.2f\n", "upper policy, miss", MicrosPerLookup("U", "X"));
  std::printf("  %-46s %8.2f\n", "mixed policy, exact hit", MicrosPerLookup("M", "M"));
  std::printf("  %-46s %8.2f\n", "mixed policy, miss", MicrosPerLookup("M", "X"));
  std::printf("  %-46s %8.2f\n", "mixed policy, hit of a lower-case host name", MicrosPerLookup("L", "M"));
  plat::ResetNameCache();
  const auto start = std::chrono::steady_clock::now();
  plat::Dos().Exists("L:\\FILES\\X00000.MSG");
  std::printf("  %-46s %8.2f\n", "mixed policy, first miss (reads the directory)",
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  fs::remove_all(root);
  return 0;
}
