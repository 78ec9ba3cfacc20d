// The built launcher as a machine starts it at log-in: in a host directory,
// its standard error with its output, under faketime with a clock that runs
// kClockRate times as fast where faketime is installed, so that the
// countdown and the pauses pass quickly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace launcher_testing {

constexpr int kClockRate = 10;
constexpr char kFaketime[] = "/usr/bin/faketime";

// The launch executable of the build.
std::string LaunchProgram();
// True when the launcher runs on the fast clock.
bool FastClock();

std::unique_ptr<testing_support::ChildProcess> StartLaunch(const std::string& hostDir,
                                                           const std::vector<std::string>& parameters);

}  // namespace launcher_testing
