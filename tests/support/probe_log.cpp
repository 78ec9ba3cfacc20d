/*
 * Polls a log file until it holds enough finished entries. Every pass parses the whole file again
 * from the beginning, gathering fields into one ProbeStart until an "End" line closes it, so an
 * entry still being written is ignored until a later pass. A log that does not exist yet simply
 * yields no entries.
 */
#include "tests/support/probe_log.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {
namespace {

// "Key: value" of a line, when it begins with the key.
bool Value(const std::string& line, const std::string& key, std::string& value) {
  if (!line.starts_with(key + ": ")) return false;
  value = line.substr(key.size() + 2);
  return true;
}

std::vector<ProbeStart> Starts(const std::string& log) {
  std::vector<ProbeStart> starts;
  std::ifstream in(log, std::ios::binary);
  ProbeStart start;
  std::string value;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Value(line, "Module", start.module) || Value(line, "Working directory", start.workDir) ||
        Value(line, "Command line", start.commandLine) || Value(line, "Read", start.read) ||
        Value(line, "Attributes", start.attributes))
      continue;
    if (line.starts_with("Parameter ") && line.find(": ") != std::string::npos) {
      // Only the first ": " separates, so "Parameter 1: a: b" gives "a: b".
      start.parameters.push_back(line.substr(line.find(": ") + 2));
    } else if (line.starts_with("| ")) {
      start.lines.push_back(line.substr(2));
    } else if (line == "End") {  // a start is complete only with its last line
      starts.push_back(start);
      // Fields that the next entry lacks must be empty and not the previous one's.
      start = ProbeStart();
    }
  }
  return starts;
}

}  // namespace

std::vector<ProbeStart> AwaitProbeStarts(const std::string& log, std::size_t count, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    std::vector<ProbeStart> starts = Starts(log);
    // Checked after the parse, so on a timeout the caller gets what was found, perhaps fewer than
    // count.
    if (starts.size() >= count || std::chrono::steady_clock::now() > deadline) return starts;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testing_support
