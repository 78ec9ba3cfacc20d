/*
 * Builds a temporary directory, maps it as drive C: through QEL_DRIVES and makes it the current
 * directory; the destructor puts the variable and the directory back before deleting the tree.
 * These are settings of the whole process, so nested trees must end in reverse order. The file
 * helpers take paths relative to the root, and the record helpers convert between bytes and 16-bit
 * values.
 */
#include "tests/support/dos_tree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/drive_map.h"
#include "platform/name_lookup.h"

namespace testing_support {
namespace fs = std::filesystem;

DosTree::DosTree(std::string extraDrives) {
  // mkdtemp replaces the X characters in place, so the template must be a writable string.
  std::string tmpl = (fs::temp_directory_path() / "qeltree.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Resolving symbolic links makes root_ the same path that the system reports as the current
  // directory.
  root_ = fs::canonical(tmpl).string();
  drives_ = "C=" + root_;
  if (!extraDrives.empty()) {
    // With the root /tmp/t, "D=%ROOT%/d:ro" becomes "D=/tmp/t/d:ro"; the loop runs until no marker
    // is left.
    for (std::size_t at; (at = extraDrives.find("%ROOT%")) != std::string::npos;) extraDrives.replace(at, 6, root_);
    drives_ += ";" + extraDrives;
  }
  // The old value is copied before setenv, which may invalidate the pointer from getenv.
  if (const char* old = std::getenv("QEL_DRIVES")) {
    hadDrives_ = true;
    savedDrives_ = old;
  }
  ::setenv("QEL_DRIVES", drives_.c_str(), 1);
  savedCwd_ = fs::current_path().string();
  fs::current_path(root_);
  plat::ReloadDriveMap();
}

DosTree::~DosTree() {
  std::error_code ec;
  // The error codes here and below keep the destructor from throwing.
  fs::current_path(savedCwd_, ec);
  if (hadDrives_) ::setenv("QEL_DRIVES", savedDrives_.c_str(), 1);
  else ::unsetenv("QEL_DRIVES");
  plat::ReloadDriveMap();
  plat::ResetNameCache();
  // Read-only files and directories must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

std::string DosTree::Host(std::string_view relative) const {
  return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

void DosTree::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path p = Host(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string DosTree::Read(std::string_view relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Host(relative));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool DosTree::Exists(std::string_view relative) const { return fs::exists(Host(relative)); }

void DosTree::MakeDir(std::string_view relative) const { fs::create_directories(Host(relative)); }

std::vector<std::int16_t> ReadRecords16(const std::string& bytes) {
  std::vector<std::int16_t> records;
  // A single byte left over at the end is ignored. The casts to unsigned char stop sign extension
  // from spoiling the high byte: FE FF gives 0xFFFE, which is -2.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    records.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return records;
}

std::string Records16(const std::vector<std::int16_t>& records) {
  std::string bytes;
  for (std::int16_t r : records) {
    // The low byte goes first, so -2 becomes FE FF and ReadRecords16 gets the same value back.
    bytes.push_back(static_cast<char>(r & 0xFF));
    bytes.push_back(static_cast<char>((r >> 8) & 0xFF));
  }
  return bytes;
}

}  // namespace testing_support
