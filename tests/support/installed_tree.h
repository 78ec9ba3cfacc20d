// What the tests of an installation read of the trees on disk, the same on
// every host: a file's bytes, the files below a directory, a file's time
// stamp in the DOS form the installer keeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

std::string ReadHostFile(const std::filesystem::path& path);

// The regular files below a directory, by their path relative to it with "/"
// between the names ("HELP/INDEX.HTM").
std::map<std::string, std::filesystem::path> FilesBelow(const std::filesystem::path& directory);

// The file's last-write time as a DOS packed date-time of the local time.
std::uint32_t DosStampOf(const std::filesystem::path& path);

// Gives the file the last-write time of a DOS packed date-time.
void SetDosStamp(const std::filesystem::path& path, std::uint32_t dosTime);

// The installed file of the name (relative to the installation) is a copy
// of the medium's one of that name, among the medium's files (by name): its
// bytes, told by their sizes where they differ (a program's bytes say
// nothing), and its time stamp. A file the medium does not have fails.
void ExpectCopyFromMedium(const std::string& name, const std::filesystem::path& installed,
                          const std::map<std::string, std::filesystem::path>& medium);

}  // namespace testing_support
