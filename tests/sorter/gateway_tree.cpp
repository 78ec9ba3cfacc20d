/*
 * Builds a DOS-style directory tree on the host, fills it with an INI file, messages and status
 * records, and runs a built sorter inside it. Paths given to the tree are relative to the
 * installation directory, which is prefixed before they reach the underlying DOS tree. A test
 * writes its input first, calls Run, which blocks until the child ends, and then reads the files
 * back. Nothing is cached between calls, so each query sees what the sorter left on disk.
 */
#include "tests/sorter/gateway_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/environment.h"
#include "platform/program_launch.h"
#include "tests/support/child_process.h"
#include "tests/support/faketime_leftovers.h"

namespace sorter_testing {
namespace fs = std::filesystem;
using testing_support::ChildOptions;
using testing_support::ChildProcess;

const char* ProgramName(Build build) { return build == Build::kDos ? "qelsort" : "qelwsort"; }

std::string ProgramPath(Build build) {
  const char* bin = std::getenv("QEL_BIN");
  if (bin == nullptr) throw std::runtime_error("QEL_BIN is not set");
  return std::string(bin) + "/" + ProgramName(build);
}

std::string InstalledProgram(std::string_view name) {
  std::string hostPath;
  return plat::FindOnHostPath(name, hostPath) ? hostPath : std::string();
}

// The result is a command prefix whose first word is the program to start, the form Run expects of
// its wrapper. An empty result is a valid wrapper too.
std::vector<std::string> FastClock(int rate) {
  const std::string faketime = InstalledProgram("faketime");
  if (faketime.empty()) return {};
#ifndef _WIN32  // faketime is a tool of the POSIX host's
  testing_support::RemoveFaketimeLeftovers();
#endif
  // The offset and rate form a single argument: a rate of 100 gives "+0 x100".
  return {InstalledProgram("env"), "NO_FAKE_STAT=1", faketime, "-f", "+0 x" + std::to_string(rate)};
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

GatewayTree::GatewayTree(std::string installDir) : installDir_(std::move(installDir)) {
  // No run of a test may wait on a message box.
  plat::SetEnvironmentValue("QEL_UNATTENDED", "1");
  std::string identity;
  // The counter is an int because a char could not reach 256 to end the loop. Byte n of the table
  // is n.
  for (int c = 0; c < 256; ++c) identity.push_back(static_cast<char>(c));
  Write("UNIX.ICV", identity);
  Write("UNIX.OCV", identity);
  tree_.MakeDir(installDir_.empty() ? "GATES/FILES" : installDir_ + "/GATES/FILES");
}

std::string GatewayTree::Host(std::string_view relative) const {
  if (installDir_.empty()) return tree_.Host(relative);
  // An empty relative path gives the directory itself, without a trailing slash; Run and Files
  // depend on this.
  return relative.empty() ? tree_.Host(installDir_) : tree_.Host(installDir_ + "/" + std::string(relative));
}

void GatewayTree::Write(std::string_view relative, std::string_view bytes) const {
  tree_.Write(installDir_.empty() ? std::string(relative) : installDir_ + "/" + std::string(relative), bytes);
}

std::string GatewayTree::Read(std::string_view relative) const {
  return tree_.Read(installDir_.empty() ? std::string(relative) : installDir_ + "/" + std::string(relative));
}

bool GatewayTree::Exists(std::string_view relative) const {
  return fs::exists(testing_support::HostPath(Host(relative)));
}

void GatewayTree::WriteIni(const std::vector<std::string>& lines) const { Write("QEL3.INI", CrLf(lines)); }

void GatewayTree::WriteMessage(std::string_view base, const std::vector<std::string>& lines,
                               std::int16_t outstanding) const {
  const std::string stem = "GATES/FILES/" + std::string(base);
  Write(stem + "MSG", CrLf(lines));
  // The count is the second 16-bit record, which Outstanding reads back.
  Write(stem + "STA", testing_support::Records16({0, outstanding}));
}

int GatewayTree::Outstanding(std::string_view base) const {
  const std::string name = "GATES/FILES/" + std::string(base) + "STA";
  if (!Exists(name)) return -1;
  const std::vector<std::int16_t> records = testing_support::ReadRecords16(Read(name));
  // A file too short to hold record 1 gives -2, which tells it from a missing file.
  return records.size() >= 2 ? records[1] : -2;
}

std::vector<std::int16_t> GatewayTree::Index(std::string_view relativeFile) const {
  if (!Exists(relativeFile)) return {};
  return testing_support::ReadRecords16(Read(relativeFile));
}

std::vector<std::string> GatewayTree::Files() const {
  std::vector<std::string> files;
  const fs::path root = testing_support::HostPath(Host(""));
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::u8string name = entry.path().lexically_relative(root).generic_u8string();
    // A u8string does not convert to std::string, so its bytes are copied one by one.
    files.emplace_back(name.begin(), name.end());
  }
  // Directory iteration has no fixed order; sorting makes results comparable, and NoticeBases
  // inherits the order.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> GatewayTree::NoticeBases() const {
  std::vector<std::string> bases;
  // The prefix "GATES/FILES/" is 12 characters long, so "GATES/FILES/QELJLUNW.MSG" yields
  // "QELJLUNW.", its dot kept so that "MSG" or "STA" can be appended directly.
  for (const std::string& f : Files())
    if (f.starts_with("GATES/FILES/QEL") && f.ends_with(".MSG")) bases.push_back(f.substr(12, 9));
  return bases;
}

RunResult GatewayTree::Run(Build build, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& wrapper) const {
  std::vector<std::string> words = wrapper;
  words.push_back(ProgramPath(build));
  words.insert(words.end(), arguments.begin(), arguments.end());
  // With a wrapper, its first word is launched and the sorter's path becomes an argument; without
  // one, the sorter is launched itself.
  const std::string program = words.front();
  words.erase(words.begin());
  ChildProcess child(program, words, ChildOptions{.workDir = Host(""), .mergeStderr = true});
  RunResult result;
  result.output = child.ReadAll();
  result.status = child.Wait();
  return result;
}

}  // namespace sorter_testing
