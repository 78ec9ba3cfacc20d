// A small DOS tree for a test: a fresh temporary host directory mapped as
// drive C: (more drives on request), made the current directory, removed
// again at the end. Host files are written and read with plain host calls so
// that a test sees exactly what the programs leave on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scoped_env.h"

namespace testing_support {

class DosTree {
 public:
  // extraDrives: further QEL_DRIVES entries, such as "D=<host>:ro"; "%ROOT%"
  // in them stands for the tree's host directory.
  explicit DosTree(std::string extraDrives = {});
  ~DosTree();
  DosTree(const DosTree&) = delete;
  DosTree& operator=(const DosTree&) = delete;

  // The host directory that is C:\ .
  const std::string& root() const { return root_; }
  // Host path of a path below the root ("/"-separated), in the host's own spelling.
  std::string Host(std::string_view relative) const;

  // Writes a host file (parents created); bytes as given.
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeDir(std::string_view relative) const;
  // The QEL_DRIVES value of the tree, for child processes.
  const std::string& drives() const { return drives_; }

 private:
  std::string root_;
  std::string drives_;
  std::string savedCwd_;
  std::optional<ScopedEnv> drivesSet_;
};

// A host path of the layer's spelling (UTF-8) for the host's file calls, and
// back: a std::string path would be taken in the ANSI code page on Windows.
std::filesystem::path HostPath(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

// Little-endian 16-bit records, as the status and index files hold them.
std::vector<std::int16_t> ReadRecords16(const std::string& bytes);
std::string Records16(const std::vector<std::int16_t>& records);

}  // namespace testing_support
