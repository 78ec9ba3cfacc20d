// A gateway tree for the sorter's tests: a DOS tree with the installation
// directory C:\QEL3 (or the root of C:), identity character tables, an INI
// file and messages in GATES\FILES; and runs of the built sorters in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dos_tree.h"

namespace sorter_testing {

enum class Build { kDos, kWindows };
const char* ProgramName(Build build);
// Both builds, for tables that must hold for each.
inline constexpr Build kBothBuilds[] = {Build::kDos, Build::kWindows};

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

class GatewayTree {
 public:
  // installDir: the host directory below C:\ that the sorter runs in; empty
  // for the root of the drive.
  explicit GatewayTree(std::string installDir = "QEL3");

  testing_support::DosTree& dos() { return tree_; }
  const testing_support::DosTree& dos() const { return tree_; }
  // Host path below the installation directory.
  std::string Host(std::string_view relative) const;
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

  // QEL3.INI from lines (CR LF added).
  void WriteIni(const std::vector<std::string>& lines) const;
  // GATES\FILES\<base>MSG from lines and <base>STA with records 0 and outstanding.
  void WriteMessage(std::string_view base, const std::vector<std::string>& lines, std::int16_t outstanding) const;
  // Record 1 of a status file; -1 when the file is gone.
  int Outstanding(std::string_view base) const;
  // The records of an index file below the installation directory; empty when there is none.
  std::vector<std::int16_t> Index(std::string_view relativeFile) const;
  // Every file below the installation directory ("/"-separated, sorted).
  std::vector<std::string> Files() const;
  // The bases ("QELxxxxx.") of the notices in GATES\FILES, in name order.
  std::vector<std::string> NoticeBases() const;

  // Runs a sorter in the installation directory and waits for it.
  RunResult Run(Build build, const std::vector<std::string>& arguments,
                const std::vector<std::string>& wrapper = {}) const;

 private:
  testing_support::DosTree tree_;
  std::string installDir_;
};

// The built program's host path.
std::string ProgramPath(Build build);
// The host path of an executable found on PATH; empty when there is none.
std::string InstalledProgram(std::string_view name);
// Wrapper words (for GatewayTree::Run) that run a sorter and everything it
// starts under faketime with a clock rate times as fast, so that its waits
// pass in a fraction of the time. File time stamps stay the host's own
// (NO_FAKE_STAT): they are compared only with each other. Empty when
// faketime is not installed: the run then takes the real time.
std::vector<std::string> FastClock(int rate);
// Lines joined with CR LF, each line ended.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace sorter_testing
