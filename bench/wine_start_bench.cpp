// The time StartDeck needs to start a Windows module through Wine, from the
// call that starts the row until the module (the Windows stand-in as
// QEL32.EXE) has written its record: the first start, which makes the Wine
// prefix of the drive map; later starts when no Wine server runs; and later
// starts beside a running server, as when other modules already run. Beside
// each, in the same run, `wine cmd /c exit` in the same state (its first run
// making a prefix of Wine's own). Best of several rounds each; prints the
// times and, last, the ratio of a later start beside a running server. It
// never passes or fails. Runs in a directory of its own, never in the user's
// prefixes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/module_start.h"
#include "platform/process.h"
#include "platform/wine_prefix.h"
#include "tests/support/dos_tree.h"
#include "tests/support/probe_log.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::ScopedEnv;

constexpr int kFirstRounds = 3;  // each makes a prefix of 700 MB or so: few rounds
constexpr int kLaterRounds = 7;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Bench {
  testing_support::DosTree tree;
  plat::WineTools wine;
  std::size_t starts = 0;  // records the module has written so far

  std::string Log() const { return tree.Host("QEL3/QEL32.LOG"); }

  // StartDeck's start of the engine row, until the module has recorded it.
  double StartModule() {
    const ModuleEntry engine{"QEL Engine", "", R"(C:\QEL3\QEL32.EXE)", R"(C:\QEL3)", "", true};
    const Clock::time_point begin = Clock::now();
    if (::StartModule(engine) != 0) {
      std::fprintf(stderr, "the module could not be started\n");
      std::exit(1);
    }
    return Recorded(begin);
  }

  // Wine's own start of the module, in the prefix as StartDeck left it.
  double StartWithWine(const std::string& prefix) {
    const Clock::time_point begin = Clock::now();
    const plat::SpawnOptions options{
        .workDir = tree.Host("QEL3"), .environment = plat::WineEnvironment(prefix), .quiet = true};
    plat::SpawnHostProgram(wine.loader, {tree.Host("QEL3/QEL32.EXE")}, options, false, nullptr);
    return Recorded(begin);
  }

  // The time since begin once the module has recorded one more start.
  double Recorded(Clock::time_point begin) {
    ++starts;
    while (testing_support::AwaitProbeStarts(Log(), starts, 0).size() < starts) {
      if (Clock::now() - begin > std::chrono::seconds(120)) {
        std::fprintf(stderr, "the module did not record its start\n");
        std::exit(1);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Seconds(Clock::now() - begin);
  }

  // wine cmd /c exit in a prefix, waited for.
  double WineCmd(const std::string& prefix) const {
    std::vector<std::string> environment = plat::WineEnvironment(prefix);
    // As the layer makes a prefix: Wine offers to download no Mono or Gecko.
    environment.emplace_back("WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d");
    const Clock::time_point begin = Clock::now();
    int status = 0;
    const int started = plat::SpawnHostProgram(wine.loader, {"cmd", "/c", "exit"},
                                               {.environment = environment, .quiet = true}, true, &status);
    const double seconds = Seconds(Clock::now() - begin);
    if (started != 0 || status != 0) std::fprintf(stderr, "wine cmd /c exit: start %d, status %d\n", started, status);
    return seconds;
  }

  void Server(const std::string& prefix, const char* option) const {
    int status = 0;
    plat::SpawnHostProgram(wine.server, {option},
                           {.environment = {"WINEPREFIX=" + prefix}, .quiet = true}, true, &status);
  }
};

struct Figures {
  double startDeck = 1e9;  // StartDeck's start of the module
  double direct = 1e9;     // wine QEL32.EXE (not for a first start: Wine alone makes no prefix of the map)
  double floor = 1e9;      // wine cmd /c exit
};

void Print(const char* what, const Figures& f) {
  char direct[32] = "-";  // not measured
  if (f.direct < 1e9) std::snprintf(direct, sizeof direct, "%.3f s", f.direct);
  std::printf("%-34s %8.3f s %16s %18.3f s %7.2f\n", what, f.startDeck, direct, f.floor, f.startDeck / f.floor);
}

}  // namespace

int main() {
  const char* probe = QEL_PROBE;
  Bench bench;
  if (!plat::FindWine(bench.wine) || !fs::exists(probe)) {
    std::fprintf(stderr, "nothing to measure: %s\n",
                 fs::exists(probe) ? "no Wine" : "no Windows stand-in module (a build without mingw-w64)");
    return 1;
  }
  fs::create_directories(bench.tree.Host("QEL3"));
  fs::copy_file(probe, bench.tree.Host("QEL3/QEL32.EXE"));
  bench.tree.Write("QEL3/QEL3.INI", "[Launch]\r\nWaitInt=0\r\n");
  const ScopedEnv tmpdir("TMPDIR", bench.tree.Host("tmp").c_str());
  fs::create_directories(bench.tree.Host("tmp"));

  Figures first, cold, warm;
  std::string home, prefix;
  for (int round = 0; round < kFirstRounds; ++round) {
    if (!home.empty()) fs::remove_all(home);  // the prefix of the round before
    home = bench.tree.Host("data" + std::to_string(round));
    const ScopedEnv data("XDG_DATA_HOME", home.c_str());
    first.startDeck = std::min(first.startDeck, bench.StartModule());
    for (const fs::directory_entry& entry : fs::directory_iterator(home + "/qel/wine"))
      if (entry.is_directory()) prefix = entry.path().string();
    bench.Server(prefix, "-k");
    const std::string own = bench.tree.Host("wine-own" + std::to_string(round));
    fs::create_directories(own);
    first.floor = std::min(first.floor, bench.WineCmd(own));
    bench.Server(own, "-k");
    fs::remove_all(own);
  }

  // Later starts in the last prefix made.
  const ScopedEnv data("XDG_DATA_HOME", home.c_str());
  for (int round = 0; round < kLaterRounds; ++round) {
    bench.Server(prefix, "-k");
    cold.startDeck = std::min(cold.startDeck, bench.StartModule());
    bench.Server(prefix, "-k");
    cold.direct = std::min(cold.direct, bench.StartWithWine(prefix));
    bench.Server(prefix, "-k");
    cold.floor = std::min(cold.floor, bench.WineCmd(prefix));
  }
  bench.Server(prefix, "-k");
  bench.Server(prefix, "-p");  // a server that stays, as beside modules that run
  bench.WineCmd(prefix);
  for (int round = 0; round < kLaterRounds; ++round) {
    warm.startDeck = std::min(warm.startDeck, bench.StartModule());
    warm.direct = std::min(warm.direct, bench.StartWithWine(prefix));
    warm.floor = std::min(warm.floor, bench.WineCmd(prefix));
  }
  bench.Server(prefix, "-k");

  std::printf("The Windows stand-in started as StartDeck starts QEL32.EXE, with %s; best of %d rounds (first\n"
              "start) and %d rounds; a start lasts until the module has written its record\n",
              bench.wine.loader.c_str(), kFirstRounds, kLaterRounds);
  std::printf("%-34s %10s %16s %20s %7s\n", "", "StartDeck", "wine QEL32.EXE", "wine cmd /c exit", "ratio");
  Print("first start (a new prefix)", first);
  Print("later start, no Wine server", cold);
  Print("later start, Wine server running", warm);
  std::printf("ratio StartDeck / wine cmd /c exit, later start beside a running server: %.2f\n",
              warm.startDeck / warm.floor);
  return 0;
}
