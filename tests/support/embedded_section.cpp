/*
 * Has objcopy copy one section to a temporary file, reads that file and deletes it. A failed
 * objcopy run gives the same empty result as an empty section.
 */
#include "tests/support/embedded_section.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/child_process.h"

namespace testing_support {

std::string EmbeddedSection(const std::string& program, const std::string& section) {
  // The process id keeps test processes that run at once from sharing a file.
  const std::filesystem::path dumped =
      std::filesystem::temp_directory_path() / ("section." + std::to_string(::getpid()));
  ChildProcess objcopy("/usr/bin/objcopy", {"-O", "binary", "--only-section=" + section, program, dumped.string()});
  if (objcopy.Wait() != 0) return {};
  std::ifstream in(dumped, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(dumped);
  return bytes;
}

}  // namespace testing_support
