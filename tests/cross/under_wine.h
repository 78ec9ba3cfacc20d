// The Windows build's programs run under Wine beside the Linux build's, on
// the same store: the Windows build of the tree (CMake's QEL_WINDOWS_BUILD)
// and its Wine prefix, whose server the caller of ctest has started
// (./run-tests does, through scripts/wine-prefix).
#pragma once

#include <string>
#include <vector>

#include "tests/support/dos_tree.h"

namespace cross_testing {

// Empty when a Windows build was given; else why the tests cannot run.
std::string WhyNoWindowsBuild();

// The host path of a program of the Windows build (bin/NAME.exe) or of its
// tests (tests/NAME.exe).
std::string WindowsProgram(const std::string& name);
std::string WindowsTestProgram(const std::string& name);

// The words that run a Windows program under Wine in the build's prefix,
// with the tree's drives as the Windows build names them (the host's / is
// Wine's drive Z:); the program's arguments follow them.
std::vector<std::string> UnderWine(const testing_support::DosTree& tree, const std::string& program);

}  // namespace cross_testing
