/*
 * Compares installed files with those of the medium by content and by DOS time stamp. FilesBelow
 * builds the kind of name-to-path map that ExpectCopyFromMedium searches, so names must be spelled
 * exactly as its keys are, with case and "/". Mismatches are recorded as test failures and the
 * test goes on.
 */
#include "tests/support/installed_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/dos_time.h"

namespace testing_support {

std::string ReadHostFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string, just as an empty one does.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::filesystem::path> FilesBelow(const std::filesystem::path& directory) {
  std::map<std::string, std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), directory).generic_string()] = entry.path();
  return files;
}

std::uint32_t DosStampOf(const std::filesystem::path& path) {
  // file_clock may count from another epoch than system_clock, so the time is converted before it
  // becomes a time_t.
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
  return plat::DosTimeFromHost(std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(written)));
}

void SetDosStamp(const std::filesystem::path& path, std::uint32_t dosTime) {
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(
                                             static_cast<std::time_t>(plat::HostTimeFromDos(dosTime).value()))));
}

void ExpectCopyFromMedium(const std::string& name, const std::filesystem::path& installed,
                          const std::map<std::string, std::filesystem::path>& medium) {
  const auto source = medium.find(name);
  if (source == medium.end()) {
    ADD_FAILURE() << "installed, but not from the medium: " << name;
    return;
  }
  EXPECT_TRUE(ReadHostFile(installed) == ReadHostFile(source->second))
      << name << ": " << std::filesystem::file_size(installed) << " bytes, on the medium "
      << std::filesystem::file_size(source->second);
  // Compared in the DOS form, so a difference too fine for it does not count.
  EXPECT_EQ(DosStampOf(installed), DosStampOf(source->second)) << name;
}

}  // namespace testing_support
