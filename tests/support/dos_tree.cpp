/*
 * Sets up a temporary directory as the DOS drive C: and gives tests plain file access to it. The
 * constructor changes process-wide state, namely the QEL_DRIVES variable, the current directory
 * and the drive map, and the destructor takes these back before it deletes the files, so of two
 * trees the later must end first. Relative names pass through Host, which joins them to root_ as
 * UTF-8, and HostPath turns the result into a path for the file calls.
 */
#include "tests/support/dos_tree.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/drive_map.h"
#include "platform/name_lookup.h"

namespace testing_support {
namespace fs = std::filesystem;

DosTree::DosTree(std::string extraDrives) {
  // A directory of its own, as mkdtemp makes one, on every host.
  std::random_device random;
  fs::path dir;
  // create_directory gives false when the directory is already there, and another random number is
  // tried; other errors throw.
  do {
    dir = fs::temp_directory_path() / ("qeltree." + std::to_string(random()));
  } while (!fs::create_directory(dir));
  fs::permissions(dir, fs::perms::owner_all);
  root_ = Utf8Path(fs::canonical(dir));
  drives_ = "C=" + root_;
  if (!extraDrives.empty()) {
    // Replaces every occurrence: "D=%ROOT%/d" becomes "D=/tmp/qeltree.7/d" when that is the root.
    for (std::size_t at; (at = extraDrives.find("%ROOT%")) != std::string::npos;) extraDrives.replace(at, 6, root_);
    drives_ += ";" + extraDrives;
  }
  drivesSet_.emplace("QEL_DRIVES", drives_.c_str());
  savedCwd_ = fs::current_path().string();
  fs::current_path(HostPath(root_));
  plat::ReloadDriveMap();
}

DosTree::~DosTree() {
  std::error_code ec;
  // The directory is left first because Windows does not remove a process's current directory;
  // errors go to ec, as a destructor must not throw.
  fs::current_path(savedCwd_, ec);
  drivesSet_.reset();
  plat::ReloadDriveMap();
  plat::ResetNameCache();
  // Read-only files and directories must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(HostPath(root_), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(HostPath(root_), ec);
}

// char8_t makes the path constructor read the bytes as UTF-8 on every host.
fs::path HostPath(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Path(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::string DosTree::Host(std::string_view relative) const {
  // Joining an empty path would add a trailing separator.
  if (relative.empty()) return root_;
  return Utf8Path((HostPath(root_) / HostPath(relative)).make_preferred());
}

void DosTree::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path p = HostPath(Host(relative));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Host(relative));
}

std::string DosTree::Read(std::string_view relative) const {
  // Windows refuses an open that shares no delete while a program renames
  // the file, for that moment: such a read is tried again.
  const fs::path path = HostPath(Host(relative));
  std::ifstream in(path, std::ios::binary);
  // Up to 100 tries 10 ms apart, about a second; a file that does not exist is not waited for.
  for (int attempt = 0; attempt < 100 && !in.is_open() && fs::exists(path); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    in.open(path, std::ios::binary);
  }
  if (!in) throw std::runtime_error("cannot read " + Host(relative));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool DosTree::Exists(std::string_view relative) const { return fs::exists(HostPath(Host(relative))); }

void DosTree::MakeDir(std::string_view relative) const { fs::create_directories(HostPath(Host(relative))); }

std::vector<std::int16_t> ReadRecords16(const std::string& bytes) {
  std::vector<std::int16_t> records;
  // A lone last byte is left out; the bytes FE FF give 0xFFFE, which is -2.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    records.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return records;
}

std::string Records16(const std::vector<std::int16_t>& records) {
  std::string bytes;
  for (std::int16_t r : records) {
    // The low byte goes first: -2 gives FE, then FF.
    bytes.push_back(static_cast<char>(r & 0xFF));
    bytes.push_back(static_cast<char>((r >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace testing_support
