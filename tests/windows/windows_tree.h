// A small DOS tree for a test of the Windows build: a fresh directory under
// the system's temporary directory, mapped as drive C: through QEL_DRIVES
// (so that the tests name the same paths on every build), made current, and
// removed again at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace windows_testing {

class WindowsTree {
 public:
  WindowsTree();
  ~WindowsTree();
  WindowsTree(const WindowsTree&) = delete;
  WindowsTree& operator=(const WindowsTree&) = delete;

  // The host directory that is C:\ (a Windows path, UTF-8).
  const std::string& root() const { return root_; }
  // Host path of a path below the root, "\"-separated.
  std::string Host(std::string_view relative) const;
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string root_;
  std::string savedCwd_;
};

// Starts a program of the tests and waits for it: its exit status.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace windows_testing
