/*
 * Prepares a gateway tree for scanner tests, runs a sorter in it under a time limit, and reads
 * back the scanner's log, the notice and the names in VIRUSCAN. The constructor writes the INI
 * file and VIRUS.TXT; a test adds its VIRUS.BAT before it calls Sort, and reads the results after.
 * The change to PATH belongs to the test process, so it outlasts the tree.
 */
#include "tests/sorter/scan_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace sorter_testing {
namespace fs = std::filesystem;

const std::vector<std::string> kScanIni = {
    "[General]", "QELADMIN=postmaster@local", "",
    "[SMTP]",    "DIR=GATES\\SMTP",           "GATENAME=example.com", "",
    "[LOCAL]",   "DIR=GATES\\LOCAL",          "GATENAME=local",       "",
};

const std::vector<std::string> kVirusText = {"Attachments with a virus were removed.", "Ask the sender again."};

// The first two arguments reach the log as DOS paths, the last two as host paths of the same
// files; ProbeLine depends on this order.
const std::vector<std::string> kProbeScanner = {"scan_probe SCANS.LOG %1 %2 %~h1 %~h2", "DEL %2"};

ScanTree::ScanTree() {
  WriteIni(kScanIni);
  Write("VIRUS.TXT", CrLf(kVirusText));
  const std::string probeDir = fs::path(SCAN_PROBE).parent_path().string();
  const char* path = std::getenv("PATH");
  const std::string current = path != nullptr ? path : "/usr/bin:/bin";
  // The test for the prefix keeps PATH from growing with each further tree in the process.
  if (!current.starts_with(probeDir + ":")) ::setenv("PATH", (probeDir + ":" + current).c_str(), 1);
}

RunResult ScanTree::Sort(Build build, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int clockRate) const {
  // The words nest from left to right: timeout, env with its entries, the fast clock, the sorter.
  // With timeout outermost, its 60 seconds are real ones, not those of the fast clock.
  std::vector<std::string> wrapper = {InstalledProgram("timeout"), "60"};
  if (!environment.empty()) {
    wrapper.push_back(InstalledProgram("env"));
    wrapper.insert(wrapper.end(), environment.begin(), environment.end());
  }
  const std::vector<std::string> fast = clockRate > 1 ? FastClock(clockRate) : std::vector<std::string>{};
  wrapper.insert(wrapper.end(), fast.begin(), fast.end());
  return Run(build, arguments, wrapper);
}

std::string ScanTree::ScanLog() const { return Exists("SCANS.LOG") ? Read("SCANS.LOG") : ""; }

std::string ScanTree::Notice() const {
  const std::vector<std::string> bases = NoticeBases();
  // A text such as "2 notices" makes the caller's comparison fail and show the count.
  if (bases.size() != 1) return std::to_string(bases.size()) + " notices";
  return Read("GATES/FILES/" + bases[0] + "MSG");
}

std::vector<std::string> ScanTree::ViruscanFiles() const {
  std::vector<std::string> names;
  if (!Exists("VIRUSCAN")) return names;
  for (const auto& entry : fs::directory_iterator(Host("VIRUSCAN"))) names.push_back(entry.path().filename().string());
  // directory_iterator gives names in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProbeLine(const ScanTree& tree, Build build, const std::string& name, const std::string& base) {
  const std::string flag = "GATES/FILES/" + base + "FLG";
  return "scan [VIRUSCAN\\" + name + "] [GATES\\FILES\\" + base + "FLG] [" + tree.Host("VIRUSCAN/" + name) +
         "](exists) [" + tree.Host(flag) + "]" + (build == Build::kWindows ? "(exists)" : "") + "\n";
}

}  // namespace sorter_testing
