// A gateway tree for the tests of virus scanning: gates for example.com and
// for the local users (the administrator among them), a VIRUS.TXT, and the
// test's stand-in scanner scan_probe on PATH, so that a VIRUS.BAT or a
// VIRUSCMD= command can run it by its name.
#pragma once

#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"

namespace sorter_testing {

// The INI file of the tree; more lines (VIRUSCMD=) can follow it.
extern const std::vector<std::string> kScanIni;
// VIRUS.TXT.
extern const std::vector<std::string> kVirusText;
// A VIRUS.BAT that runs scan_probe (it logs its arguments to SCANS.LOG and
// deletes a copy that holds the word INFECTED), then deletes the flag file.
extern const std::vector<std::string> kProbeScanner;

class ScanTree : public GatewayTree {
 public:
  ScanTree();
  void WriteScanner(const std::vector<std::string>& lines) const { Write("VIRUS.BAT", CrLf(lines)); }
  // Runs a sorter with a clock clockRate times as fast where faketime is
  // installed (1: the real clock), given up after a minute (exit status 124)
  // so that a wait that never ends fails the test; environment holds further
  // NAME=value entries for the run.
  RunResult Sort(Build build, const std::vector<std::string>& arguments = {"*."},
                 const std::vector<std::string>& environment = {}, int clockRate = 10) const;
  // What scan_probe logged, "" when it never ran.
  std::string ScanLog() const;
  // The one notice the run wrote, or a note of how many there are.
  std::string Notice() const;
  // The names in VIRUSCAN, sorted.
  std::vector<std::string> ViruscanFiles() const;
};

// The line scan_probe logs for kProbeScanner scanning copy (VIRUSCAN\name)
// of message base: the copy, the flag file, both as host paths, and whether
// the flag file existed (it does in the Windows build only).
std::string ProbeLine(const ScanTree& tree, Build build, const std::string& name,
                      const std::string& base = "M0000001.");

}  // namespace sorter_testing
