// What a DOS name lookup costs under the two case policies of a drive, over
// a directory of many files, beside a plain stat of a host name in the same
// directory in the same run: exact hits, hits whose spelling differs from the
// host name, and misses (the sorter probes many names that do not exist).
// Best of several rounds each; the last line is the ratio of a miss under the
// mixed policy to a stat that misses. Figures only; nothing passes or fails.
//
//   name_lookup_bench [ROUNDS]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
int g_found = 0;  // keeps the lookups from being optimised away

template <typename Probe>
double MicrosPerProbe(int rounds, Probe probe) {
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLookups; ++i) g_found += probe(i % kFiles) ? 1 : 0;
    best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return best / kLookups;
}

double DosLookup(int rounds, const char* drive, const char* probe) {
  return MicrosPerProbe(rounds, [&](int i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s:\\FILES\\%s%05d.MSG", drive, probe, i);
    return plat::Dos().Exists(name);
  });
}

double HostStat(int rounds, const std::string& dir, const char* probe) {
  return MicrosPerProbe(rounds, [&](int i) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s%05d.MSG", probe, i);
    struct stat st {};
    return ::stat((dir + name).c_str(), &st) == 0;
  });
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

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/qelbench.XXXXXX";
  const std::string root = ::mkdtemp(tmpl);
  Fill(root + "/upper/FILES", false);
  Fill(root + "/mixed/FILES", false);
  Fill(root + "/lower/FILES", true);
  const std::string drives = "U=" + root + "/upper:upper;M=" + root + "/mixed;L=" + root + "/lower";
  ::setenv("QEL_DRIVES", drives.c_str(), 1);
  plat::ReloadDriveMap();

  plat::ResetNameCache();
  const auto start = std::chrono::steady_clock::now();
  plat::Dos().Exists("L:\\FILES\\X00000.MSG");
  const double firstMiss = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();

  const double statHit = HostStat(rounds, root + "/mixed/FILES", "M");
  const double statMiss = HostStat(rounds, root + "/mixed/FILES", "X");
  std::printf("DOS name lookup over a directory of %d files, %d lookups, best of %d rounds (microseconds)\n", kFiles,
              kLookups, rounds);
  std::printf("  %-46s %8s %8s %6s\n", "", "lookup", "stat", "ratio");
  auto row = [&](const char* what, double lookup, double stat) {
    std::printf("  %-46s %8.2f %8.2f %6.2f\n", what, lookup, stat, lookup / stat);
  };
  row("upper policy, exact hit", DosLookup(rounds, "U", "M"), statHit);
  row("upper policy, miss", DosLookup(rounds, "U", "X"), statMiss);
  row("mixed policy, exact hit", DosLookup(rounds, "M", "M"), statHit);
  row("mixed policy, hit of a lower-case host name", DosLookup(rounds, "L", "M"), statHit);
  const double mixedMiss = DosLookup(rounds, "M", "X");
  row("mixed policy, miss", mixedMiss, statMiss);
  std::printf("  %-46s %8.2f\n", "mixed policy, first miss (reads the directory)", firstMiss);
  if (g_found < 0) std::printf("impossible\n");
  fs::remove_all(root);
  std::printf("mixed policy miss against a stat that misses: ratio %.2f\n", mixedMiss / statMiss);
  return 0;
}
