// Stand-ins for the gateway's module programs under the modules' names
// (scripts of the shell on POSIX, standin_modules_posix.cpp; copies of a
// Windows program on Windows, standin_modules_win32.cpp) that record, each
// time one is started, its name, the time, its working directory and its
// arguments in one log of the tree.
#pragma once

#include <string>
#include <vector>

#include "tests/support/dos_tree.h"

namespace launcher_testing {

struct ModuleStart {
  std::string program;  // the stand-in's file name
  double time;          // seconds since 1970 on the stand-in's clock
  std::string workDir;  // host directory
  std::vector<std::string> arguments;
};

class StandInModules {
 public:
  explicit StandInModules(const testing_support::DosTree& tree) : tree_(tree) {}

  // Puts a stand-in at a path below the tree ("QEL3/QEL32.EXE").
  void Put(const std::string& relative) const;
  // The starts recorded so far, waiting up to 10 seconds until there are at
  // least count of them (started programs run on their own).
  std::vector<ModuleStart> Starts(std::size_t count = 0) const;

 private:
  std::string Log() const { return tree_.Host("started.log"); }

  const testing_support::DosTree& tree_;
};

}  // namespace launcher_testing
