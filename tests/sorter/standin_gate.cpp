// Test helper: a gate that keeps reading the index files of the gate
// directories named on its command line (DOS paths), through the layer, as
// gates do while sorters append to them. Each index file that appears is
// opened at once and held a few milliseconds, because that is when a sorter
// appends the next entry of the same message; between looks it opens the
// files it knows, one after another. It says "ready" after its first look
// and runs until it is killed.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_services.h"

namespace {

const plat::OpenMode kGateRead(plat::Access::kRead, plat::Sharing::kDenyWrite);

void Hold(const ShortString& path, std::uint32_t ms) {
  plat::DosFile file;
  if (plat::Dos().Open(path, kGateRead, file) == 0) plat::GetClock().Sleep(ms);
}

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> known;
  std::vector<std::string> order;
  std::size_t next = 0;
  for (bool first = true;; first = false) {
    for (int i = 1; i < argc; ++i) {
      const std::string dir = argv[i];
      plat::FindState search;
      for (int e = plat::Dos().FindFirst(dir + "\\*.IDX", 0, search); e == 0; e = plat::Dos().FindNext(search)) {
        const std::string path = dir + "\\" + search.found.name.str();
        if (!known.insert(path).second) continue;
        order.push_back(path);
        Hold(path, 5);
      }
    }
    if (first) {
      std::puts("ready");
      std::fflush(stdout);
    }
    for (int k = 0; k < 20 && !order.empty(); ++k) Hold(order[next++ % order.size()], 1);
  }
}
