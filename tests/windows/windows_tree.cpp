/*
 * Gives a test a temporary directory that the layer sees as drive C:, and runs programs for it.
 * The constructor points QEL_DRIVES and the current directory at the new directory, and the
 * destructor undoes both before deleting it. Both belong to the whole process, so two trees alive
 * at once would disturb each other.
 */
#include "tests/windows/windows_tree.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/drive_map.h"
#include "platform/environment.h"
#include "platform/process.h"

// After the layer's headers, whose names some of its macros would take.
#include <windows.h>

namespace windows_testing {
namespace fs = std::filesystem;

WindowsTree::WindowsTree() {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("qeltree." + std::to_string(random()));
  fs::create_directories(dir);
  root_ = dir.string();
  savedCwd_ = fs::current_path().string();
  plat::SetEnvironmentValue("QEL_DRIVES", "C=" + root_);
  fs::current_path(dir);
  // Must follow the change of QEL_DRIVES, so that the map is loaded from the new value.
  plat::ReloadDriveMap();
}

WindowsTree::~WindowsTree() {
  std::error_code ec;
  // Leaves the tree first, since Windows does not remove a process's current directory. The error
  // code keeps exceptions out of the destructor.
  fs::current_path(savedCwd_, ec);
  plat::SetEnvironmentValue("QEL_DRIVES", "");
  plat::ReloadDriveMap();
  // Clears read-only marks left by a test, which would make Windows refuse the deletion.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(root_, ec);
}

std::string WindowsTree::Host(std::string_view relative) const {
  return relative.empty() ? root_ : root_ + "\\" + std::string(relative);
}

void WindowsTree::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path p = Host(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A missing file reads as an empty string, just like an empty one; Exists tells them apart.
std::string WindowsTree::Read(std::string_view relative) const {
  std::ifstream in(fs::path(Host(relative)), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WindowsTree::Exists(std::string_view relative) const { return fs::exists(fs::path(Host(relative))); }

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  int status = -1;
  // A program that could not be started gives -1 instead of an exit status.
  if (plat::SpawnHostProgram(program, arguments, std::string(), true, &status) != 0) return -1;
  return status;
}

}  // namespace windows_testing
