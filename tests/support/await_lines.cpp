/*
 * Sleeps in 10 ms steps until the file exists or the time is up, then reads what is there; a
 * missing file opens no stream and so gives no lines.
 */
#include "tests/support/await_lines.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace testing_support {

std::vector<std::string> AwaitLines(const std::string& hostPath) {
  // Changes to the system time cannot stretch or cut this limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(hostPath) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<std::string> lines;
  std::ifstream in(hostPath);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
