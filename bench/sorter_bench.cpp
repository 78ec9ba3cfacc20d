// The sorter's speed and memory, both builds. For 1 000 and 10 000 waiting
// messages (3 recipients each over 10 gates) it prints the messages per
// second of a real run of qelsort and of qelwsort beside the floor: a plain
// C program (sorter_floor) doing only the file operations a pass needs, with
// POSIX calls on an identical store, started as the sorter is. Then the peak
// resident memory of a run over one message of 1 MB and of 100 MB, and over
// 1 000, 10 000 and 100 000 waiting messages. Each speed figure is the best
// of several rounds (ROUNDS for 10 000 messages, six times as many for
// 1 000, the rounds of both sizes in turn), since the machine is shared, and
// comes with the processor time of both sides; the last line is the largest
// ratio of a build to the floor.
//
//   sorter_bench [ROUNDS [QELSORT QELWSORT]]
//
// QELSORT and QELWSORT name other builds to measure (earlier ones, say)
// beside the same floor.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/sorter_store.h"

namespace fs = std::filesystem;
using sorter_bench::Store;

namespace {

// A run of 1 000 messages takes a fraction of a second, in which the file
// system's own pauses (ext4 looking for free inodes, its journal) weigh
// most: it gets this many times the rounds of the longer run.
constexpr int kShortRunRounds = 6;

struct Build {
  const char* label;
  const char* program;
};
Build g_builds[] = {{"qelsort", QELSORT}, {"qelwsort", QELWSORT}};

// Runs a program to its end; returns its peak resident memory in KB, and
// the processor time it took in cpuSeconds.
long RunToEnd(const char* label, const std::vector<std::string>& words, const Store& s, const std::string& drives,
              double* cpuSeconds = nullptr) {
  return sorter_bench::WaitForEnd(sorter_bench::Start(words, s, drives), label, cpuSeconds);
}

long RunSorter(const Build& build, const Store& s, const std::string& drives, double* cpuSeconds = nullptr) {
  return RunToEnd(build.label, {build.program, "*"}, s, drives, cpuSeconds);
}

// The pass with plain host calls, as a program of its own.
void RunFloor(const Store& s, double* cpuSeconds) {
  RunToEnd("sorter_floor", sorter_bench::FloorWords(s), s, sorter_bench::DrivesOf(s), cpuSeconds);
}

struct Timing {
  double sorterSeconds = 0, floorSeconds = 0;
  double sorterCpu = 0, floorCpu = 0;  // processor time (user and system), which other work disturbs far less
  double ratio() const { return sorterSeconds / floorSeconds; }
};

// One round of a size: a run of the build and one of the floor, each over a
// fresh store, the one and the other first in turns; the best of each kept.
// The stores stay until all rounds are done (stores): deleting one would
// slow down whatever runs next.
void Round(const Build& build, int messages, const char* policy, int round, std::vector<Store>& stores,
           Timing& best) {
  const Store sorted = sorter_bench::MakeTree(), bare = sorter_bench::MakeTree();
  sorter_bench::FillStores({sorted, bare}, messages);
  stores.insert(stores.end(), {sorted, bare});
  ::sync();  // neither run pays for writing back the other's store
  double sorter = 0, floor = 0, sorterCpu = 0, floorCpu = 0;
  for (int turn = 0; turn < 2; ++turn) {
    const auto start = std::chrono::steady_clock::now();
    if ((turn + round) % 2 == 0) {
      RunSorter(build, sorted, sorter_bench::DrivesOf(sorted, policy), &sorterCpu);
      sorter = sorter_bench::Seconds(start);
    } else {
      RunFloor(bare, &floorCpu);
      floor = sorter_bench::Seconds(start);
    }
    ::sync();
  }
  const bool first = round == 0;
  if (first || sorter < best.sorterSeconds) best.sorterSeconds = sorter;
  if (first || floor < best.floorSeconds) best.floorSeconds = floor;
  if (first || sorterCpu < best.sorterCpu) best.sorterCpu = sorterCpu;
  if (first || floorCpu < best.floorCpu) best.floorCpu = floorCpu;
}

void PrintThroughput(const Build& build, int messages, const char* policy, const Timing& best) {
  std::printf("%-8s %6d messages, case policy %-6s %7.0f msg/s   floor %7.0f msg/s   ratio %5.2f   processor time"
              " ratio %5.2f\n",
              build.label, messages, *policy ? policy + 1 : "mixed", messages / best.sorterSeconds,
              messages / best.floorSeconds, best.ratio(), best.sorterCpu / best.floorCpu);
}

// Both sizes of a build, their rounds in turn (kShortRunRounds of 1 000
// messages, then one of 10 000), so that the machine's state of those
// minutes weighs on both sizes alike and their ratio is measured together
// like the others; returns the larger ratio to the floor.
double ThroughputAtBothSizes(const Build& build, const char* policy, int rounds) {
  Timing small, large;
  std::vector<Store> stores;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kShortRunRounds; ++k) Round(build, 1000, policy, round * kShortRunRounds + k, stores, small);
    Round(build, 10000, policy, round, stores, large);
  }
  sorter_bench::RemoveStores(stores);
  PrintThroughput(build, 1000, policy, small);
  PrintThroughput(build, 10000, policy, large);
  std::printf("%-8s 10 000 messages took %.2f times as long as 1 000 (the floor %.2f)\n", build.label,
              large.sorterSeconds / small.sorterSeconds, large.floorSeconds / small.floorSeconds);
  return std::max(small.ratio(), large.ratio());
}

void MemoryByMessageSize(long megabytes) {
  const Store s = sorter_bench::MakeTree();
  // Half of it one header line far beyond 255 characters, half message text.
  const std::string stem = s.install() + "/GATES/FILES/M0000001.";
  {
    std::ofstream out(stem + "MSG", std::ios::binary);
    out << "101 SENDER@G1.EXAMPLE\r\n201 USER@G2.EXAMPLE\r\n301 ";
    const std::string block(1 << 20, 'x');
    for (long i = 0; i < megabytes / 2; ++i) out << block;
    out << "\r\n";
    const std::string text = "900 " + std::string(1000, 'y') + "\r\n";
    for (long i = 0; i < megabytes * 1024 / 2; ++i) out << text;
  }
  sorter_bench::WriteFile(stem + "STA", std::string("\0\0\1\0", 4));
  for (const Build& build : g_builds)
    std::printf("%-8s peak resident memory, one message of %4ld MB:        %6ld KB\n", build.label, megabytes,
                RunSorter(build, s, sorter_bench::DrivesOf(s)));
  fs::remove_all(s.root);
}

void MemoryByMessageCount(int messages) {
  for (const Build& build : g_builds) {
    const Store s = sorter_bench::MakeTree();
    sorter_bench::FillStores({s}, messages);
    std::printf("%-8s peak resident memory, %6d waiting messages:   %6ld KB\n", build.label, messages,
                RunSorter(build, s, sorter_bench::DrivesOf(s)));
    fs::remove_all(s.root);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is there
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (argc > 3) {
    g_builds[0].program = argv[2];
    g_builds[1].program = argv[3];
  }
  std::printf("%s and %s, best of %d rounds\n", g_builds[0].program, g_builds[1].program, rounds);
  double worst = 0;
  for (const Build& build : g_builds) worst = std::max(worst, ThroughputAtBothSizes(build, "", rounds));
  ThroughputAtBothSizes(g_builds[0], ":upper", rounds);
  MemoryByMessageSize(1);
  MemoryByMessageSize(100);
  for (int messages : {1000, 10000, 100000}) MemoryByMessageCount(messages);
  std::printf("qelsort and qelwsort against the floor, the slower of 1 000 and 10 000 messages: ratio %.2f\n", worst);
}
