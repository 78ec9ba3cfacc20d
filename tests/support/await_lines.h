// What a program that a test does not wait for leaves behind.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The lines of a file that such a program writes (under another name, then
// renamed into place); empty when it has not appeared within ten seconds.
std::vector<std::string> AwaitLines(const std::string& hostPath);

}  // namespace testing_support
