/*
 * Builds the command line that starts the launcher, directly or wrapped in faketime, and hands the
 * running child to the caller, who owns it.
 */
#include "tests/launcher/launch_runner.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/faketime_leftovers.h"

namespace launcher_testing {

// QEL_BIN must be set and name the directory that holds launch.
std::string LaunchProgram() { return std::string(std::getenv("QEL_BIN")) + "/launch"; }

bool FastClock() { return std::filesystem::exists(kFaketime); }

std::unique_ptr<testing_support::ChildProcess> StartLaunch(const std::string& hostDir,
                                                           const std::vector<std::string>& parameters) {
  std::vector<std::string> arguments = parameters;
  std::string program = LaunchProgram();
  if (FastClock()) {
    testing_support::RemoveFaketimeLeftovers();
    // Goes in front of the caller's parameters, which therefore still follow the launcher's path:
    // env sets NO_FAKE_STAT, then runs faketime with "+0 x10", which runs the launcher.
    arguments.insert(arguments.begin(),
                     {"NO_FAKE_STAT=1", kFaketime, "-f", "+0 x" + std::to_string(kClockRate), LaunchProgram()});
    program = "/usr/bin/env";
  }
  return std::make_unique<testing_support::ChildProcess>(program, arguments,
                                                         testing_support::ChildOptions{hostDir, true});
}

}  // namespace launcher_testing
