// Several sorters over one store against the file system's own pace: 1, 2, 4
// and 8 runs of qelsort "*" at once over one store of 10 000 waiting
// messages (three recipients each over ten gates), beside as many runs of
// the floor (sorter_floor, the pass's bare file operations) at once, each on
// a store of its own that holds its share of the same messages: the
// measure. The floors never meet; the sorters must share the work, and each
// must walk the whole listing to find its part. Beside both, as many floors
// that divide one store of the same messages among them (each takes every
// n-th message file of the listing and looks at no other): what one store
// allows the file system when nothing is looked at twice and no process
// meets another at a message, though all of them meet in the same
// directories.
//
// Each figure is the best of several rounds, the three sides first in turns;
// after each round of the sorters their store is audited: every recipient's
// index entry must be there once (lost, doubled) and no mark may be left.
// The last line is the ratio of four sorters to four floors on stores of
// their own.
//
//   sorter_share_bench [ROUNDS [QELSORT]]     defaults: 5 rounds, the build's qelsort
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sorter_store.h"

using sorter_bench::Store;

namespace {

constexpr int kMessages = 10000;

struct Figures {
  double sorters = 1e9, floors = 1e9, floorsOnOne = 1e9;  // seconds, the best round of each
  long lost = 0, doubled = 0, marksLeft = 0;                // every round's together
};

// Starts each program at once and waits for all of them; the seconds until
// the last one ended.
double AllAtOnce(const std::vector<std::vector<std::string>>& words, const std::vector<Store>& stores,
                 const char* label) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> running;
  for (std::size_t i = 0; i < words.size(); ++i)
    running.push_back(sorter_bench::Start(words[i], stores[i], sorter_bench::DrivesOf(stores[i])));
  for (pid_t pid : running) sorter_bench::WaitForEnd(pid, label);
  return sorter_bench::Seconds(start);
}

void Round(const char* qelsort, int count, int round, std::vector<Store>& stores, Figures& figures) {
  const Store shared = sorter_bench::MakeTree(), divided = sorter_bench::MakeTree();
  std::vector<Store> own;
  for (int i = 0; i < count; ++i) own.push_back(sorter_bench::MakeTree());
  const std::vector<sorter_bench::Delivery> deliveries = sorter_bench::FillStores({shared, divided}, kMessages, own);
  stores.insert(stores.end(), {shared, divided});
  stores.insert(stores.end(), own.begin(), own.end());
  ::sync();  // no side pays for writing back another's store
  const auto n = static_cast<std::size_t>(count);
  double seconds[3] = {};
  for (int turn = 0; turn < 3; ++turn) {
    const int side = (turn + round) % 3;
    std::vector<std::vector<std::string>> words;
    if (side == 0) {
      words.assign(n, {qelsort, "*"});
      seconds[0] = AllAtOnce(words, std::vector<Store>(n, shared), "qelsort");
    } else if (side == 1) {
      for (const Store& s : own) words.push_back(sorter_bench::FloorWords(s));
      seconds[1] = AllAtOnce(words, own, "sorter_floor");
    } else {
      for (int share = 0; share < count; ++share) words.push_back(sorter_bench::FloorWords(divided, share, count));
      seconds[2] = AllAtOnce(words, std::vector<Store>(n, divided), "sorter_floor");
    }
    ::sync();
  }
  figures.sorters = std::min(figures.sorters, seconds[0]);
  figures.floors = std::min(figures.floors, seconds[1]);
  figures.floorsOnOne = std::min(figures.floorsOnOne, seconds[2]);
  std::printf("  round %d: %d sorter%s %6.3f s, floors %6.3f s, floors over one store %6.3f s, ratio %5.2f\n",
              round + 1, count, count == 1 ? " " : "s", seconds[0], seconds[1], seconds[2], seconds[0] / seconds[1]);
  const sorter_bench::DeliveryAudit audit = sorter_bench::AuditDeliveries(shared, deliveries);
  figures.lost += audit.lost;
  figures.doubled += audit.doubled;
  figures.marksLeft += audit.marksLeft;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is there
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* qelsort = argc > 2 ? argv[2] : QELSORT;
  std::printf("%s over one store of %d messages against as many floors on stores of their own, best of %d rounds\n",
              qelsort, kMessages, rounds);
  double four = 0;
  for (int count : {1, 2, 4, 8}) {
    Figures figures;
    std::vector<Store> stores;
    for (int round = 0; round < rounds; ++round) Round(qelsort, count, round, stores, figures);
    sorter_bench::RemoveStores(stores);
    const double ratio = figures.sorters / figures.floors;
    if (count == 4) four = ratio;
    std::printf("%d sorter%s %6.3f s, %d floor%s %6.3f s (%5d messages each)   ratio %5.2f   lost %ld, doubled %ld, "
                "marks left %ld\n",
                count, count == 1 ? " " : "s", figures.sorters, count, count == 1 ? " " : "s", figures.floors,
                kMessages / count, ratio, figures.lost, figures.doubled, figures.marksLeft);
    std::printf("  %d floor%s dividing one store %6.3f s: ratio %5.2f to the floors on stores of their own; the "
                "sorters' to it %5.2f\n",
                count, count == 1 ? " " : "s", figures.floorsOnOne, figures.floorsOnOne / figures.floors,
                figures.sorters / figures.floorsOnOne);
  }
  std::printf("4 sorters over one store against 4 floors on stores of their own: ratio %.2f\n", four);
}
