/*
 * Runs the program twice for its printed answers, then has objcopy extract the version section and
 * compares it with the same text.
 */
#include "tests/support/program_info_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/child_process.h"

namespace testing_support {

void ExpectAnswersHelpAndVersion(const std::string& program, std::string_view usageLine, std::string_view version) {
  ChildProcess help(program, {"--help"});
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.ReadAll().rfind(std::string(usageLine) + "\n", 0), 0u) << program;
  EXPECT_EQ(help.Wait(), 0) << program;

  ChildProcess versionRun(program, {"--version"});
  EXPECT_EQ(versionRun.ReadAll(), version) << program;
  EXPECT_EQ(versionRun.Wait(), 0) << program;

  const std::filesystem::path dumped =
      std::filesystem::temp_directory_path() / (std::filesystem::path(program).filename().string() + "_version_section");
  ChildProcess objcopy("/usr/bin/objcopy", {"-O", "binary", "--only-section=.qel_version", program, dumped.string()});
  // An assertion, not an expectation: without the dump there is nothing to compare.
  ASSERT_EQ(objcopy.Wait(), 0) << program;
  std::ifstream in(dumped, std::ios::binary);
  const std::string section((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(dumped);
  // The section also holds the terminating zero byte, which a string_view leaves out.
  EXPECT_EQ(section, std::string(version) + '\0') << program;
}

}  // namespace testing_support
