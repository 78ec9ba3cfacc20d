// What every program answers to --help and --version, as an administrator
// on Linux expects of it: usage, the environment it reads, where it looks
// for its files and its exit statuses; and the text of its version
// resource. Each executable also carries that text in the ELF section
// .qel_version (QEL_EMBED_VERSION_RESOURCE), where
// `readelf -p .qel_version PROGRAM` shows it.
#pragma once

#include <array>
#include <string_view>

namespace plat {

struct ProgramInfo {
  std::string_view usage;    // printed for --help
  std::string_view version;  // printed for --version: the version resource
};

// When the only parameter is --help or --version, prints the text to
// standard output and answers true: the program then ends with 0. Any other
// parameters are left to the program, which reads them as it always has.
bool AnswerInfoRequest(int argc, char** argv, const ProgramInfo& info);

}  // namespace plat

// Puts a version text into the executable; once per program, at namespace scope.
#define QEL_EMBED_VERSION_RESOURCE(text) \
  [[gnu::used, gnu::section(".qel_version")]] constexpr auto kEmbeddedVersionResource = std::to_array(text)
