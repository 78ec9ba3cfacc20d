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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kGates = 10;
constexpr int kRecipients = 3;
// A run of 1 000 messages takes a fraction of a second, in which the file
// system's own pauses (ext4 looking for free inodes, its journal) weigh
// most: it gets this many times the rounds of the longer run.
constexpr int kShortRunRounds = 6;

struct Build {
  const char* label;
  const char* program;
};
Build g_builds[] = {{"qelsort", QELSORT}, {"qelwsort", QELWSORT}};

struct Store {
  std::string root;  // host directory that is C:
  std::string install() const { return root + "/QEL3"; }
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

Store MakeTree() {
  std::string tmpl = (fs::temp_directory_path() / "qelbench.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) std::exit(1);
  Store s{tmpl};
  fs::create_directories(s.install() + "/GATES/FILES");
  std::string identity;
  for (int c = 0; c < 256; ++c) identity.push_back(static_cast<char>(c));
  WriteFile(s.install() + "/UNIX.ICV", identity);
  WriteFile(s.install() + "/UNIX.OCV", identity);
  std::vector<std::string> ini = {"[GENERAL]", "QELADMIN=POSTMASTER@G0.EXAMPLE", ""};
  for (int g = 0; g < kGates; ++g) {
    ini.insert(ini.end(), {"[GATE" + std::to_string(g) + "]", "DIR=GATES\\G" + std::to_string(g),
                           "GATENAME=G" + std::to_string(g) + ".EXAMPLE", "PROGRAM=GATE" + std::to_string(g) + ".EXE",
                           ""});
    fs::create_directories(s.install() + "/GATES/G" + std::to_string(g));
  }
  WriteFile(s.install() + "/QEL3.INI", Crlf(ini));
  return s;
}

// The same waiting messages in each store, made one message for all stores
// in turn: the stores' files then lie side by side on the disk, so that what
// the file system does with a region of it (ext4 passes over the inodes of
// files deleted there in the last minutes when it makes a file) weighs on
// each store alike.
void FillStores(const std::vector<Store>& stores, int messages) {
  std::mt19937 random(42);
  char base[16];
  for (int m = 0; m < messages; ++m) {
    std::snprintf(base, sizeof base, "M%07d.", m);
    std::vector<std::string> lines = {"101 SENDER@G1.EXAMPLE"};
    for (int r = 0; r < kRecipients; ++r)
      lines.push_back("201 USER" + std::to_string(r) + "@G" + std::to_string(random() % kGates) + ".EXAMPLE");
    lines.insert(lines.end(), {"301 BENCH", "900 ONE LINE OF TEXT", "900 AND ANOTHER"});
    for (const Store& s : stores) {
      const std::string stem = s.install() + "/GATES/FILES/" + base;
      WriteFile(stem + "MSG", Crlf(lines));
      WriteFile(stem + "STA", std::string("\0\0\3\0", 4));
    }
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds(const struct rusage& usage) {
  auto seconds = [](const struct timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a program in the installation directory, unattended, to its end;
// returns its peak resident memory in KB, and the processor time it took in
// cpuSeconds.
long RunToEnd(const char* label, const std::vector<std::string>& words, const Store& s, const std::string& drives,
              double* cpuSeconds = nullptr) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QEL_DRIVES", drives.c_str(), 1);
    ::setenv("QEL_UNATTENDED", "1", 1);
    if (::chdir(s.install().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", label, status);
    std::exit(1);
  }
  if (cpuSeconds != nullptr) *cpuSeconds = CpuSeconds(usage);
  return usage.ru_maxrss;
}

long RunSorter(const Build& build, const Store& s, const std::string& drives, double* cpuSeconds = nullptr) {
  return RunToEnd(build.label, {build.program, "*"}, s, drives, cpuSeconds);
}

// The pass with plain host calls, as a program of its own.
void RunFloor(const Store& s, double* cpuSeconds) {
  RunToEnd("sorter_floor", {SORTER_FLOOR, s.install(), std::to_string(kGates)}, s, "C=" + s.root, cpuSeconds);
}

// The deleted files' inodes stay in ext4's way for a minute once their
// blocks are written back: a run that follows a large deletion at once pays
// for it, the more the shorter it is.
void RemoveStores(const std::vector<Store>& stores) {
  for (const Store& s : stores) fs::remove_all(s.root);
  ::sync();
  std::this_thread::sleep_for(std::chrono::seconds(61));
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
  const Store sorted = MakeTree(), bare = MakeTree();
  FillStores({sorted, bare}, messages);
  stores.insert(stores.end(), {sorted, bare});
  ::sync();  // neither run pays for writing back the other's store
  double sorter = 0, floor = 0, sorterCpu = 0, floorCpu = 0;
  for (int turn = 0; turn < 2; ++turn) {
    const auto start = std::chrono::steady_clock::now();
    if ((turn + round) % 2 == 0) {
      RunSorter(build, sorted, "C=" + sorted.root + policy, &sorterCpu);
      sorter = Seconds(start);
    } else {
      RunFloor(bare, &floorCpu);
      floor = Seconds(start);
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
  RemoveStores(stores);
  PrintThroughput(build, 1000, policy, small);
  PrintThroughput(build, 10000, policy, large);
  std::printf("%-8s 10 000 messages took %.2f times as long as 1 000 (the floor %.2f)\n", build.label,
              large.sorterSeconds / small.sorterSeconds, large.floorSeconds / small.floorSeconds);
  return std::max(small.ratio(), large.ratio());
}

void MemoryByMessageSize(long megabytes) {
  Store s = MakeTree();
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
  WriteFile(stem + "STA", std::string("\0\0\1\0", 4));
  for (const Build& build : g_builds)
    std::printf("%-8s peak resident memory, one message of %4ld MB:        %6ld KB\n", build.label, megabytes,
                RunSorter(build, s, "C=" + s.root));
  fs::remove_all(s.root);
}

void MemoryByMessageCount(int messages) {
  for (const Build& build : g_builds) {
    const Store s = MakeTree();
    FillStores({s}, messages);
    std::printf("%-8s peak resident memory, %6d waiting messages:   %6ld KB\n", build.label, messages,
                RunSorter(build, s, "C=" + s.root));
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
