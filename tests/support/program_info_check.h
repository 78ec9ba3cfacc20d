// The check that a built program answers --help and --version as an
// administrator expects, and carries its version text in its executable.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// --help prints a text that begins with the usage line; --version prints the
// version text, which the ELF section .qel_version also holds; both end with 0.
void ExpectAnswersHelpAndVersion(const std::string& program, std::string_view usageLine, std::string_view version);

}  // namespace testing_support
