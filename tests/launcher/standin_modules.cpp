#include "tests/launcher/standin_modules.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace launcher_testing {

std::vector<ModuleStart> StandInModules::Starts(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::vector<ModuleStart> starts;
    std::ifstream in(Log());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      // Name, time and directory are required; a line with just these three gives an empty
      // argument list.
      if (fields.size() < 3) continue;
      starts.push_back({fields[0], std::stod(fields[1]), fields[2], {fields.begin() + 3, fields.end()}});
    }
    // After the deadline the list may be shorter than count, so callers check what they got.
    if (starts.size() >= count || std::chrono::steady_clock::now() > deadline) return starts;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace launcher_testing
