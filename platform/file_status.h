// The status of a host file or directory as the layer keeps it, the same on
// every host: what the DOS and Win32 services need of it, in explicit 64-bit
// sizes and times, so that no caller sees the host's own status structure.
#pragma once

#include <cstdint>

namespace plat {

enum class FileKind : std::uint8_t {
  kOther,      // anything a program cannot use: a FIFO, a socket, a device
  kFile,       // a regular file
  kDirectory,
};

struct FileStatus {
  FileKind kind = FileKind::kOther;
  bool readOnly = false;        // the read-only attribute of a file: its owner's write bit on POSIX
  std::uint32_t mode = 0;       // the POSIX permission bits (07777); 0 where the host has none
  std::int64_t size = 0;        // bytes
  std::int64_t modified = 0;    // last write, in seconds since 1970-01-01 00:00 UTC
  std::uint64_t device = 0;     // with fileId: the same file gives the same pair
  std::uint64_t fileId = 0;
  std::uint32_t links = 1;      // names the file has
  std::uint32_t owner = 0;      // POSIX user and group; 0 where the host has none
  std::uint32_t group = 0;

  bool IsFile() const { return kind == FileKind::kFile; }
  bool IsDirectory() const { return kind == FileKind::kDirectory; }
  // A file without the write access of its attributes (a directory is never one).
  bool IsReadOnlyFile() const { return kind == FileKind::kFile && readOnly; }
};

// The entries a program may see and use: regular files and directories. A
// FIFO, socket or device is invisible to find, and an open of one by its name
// is refused at once, so that no program waits on one for ever.
inline bool IsFileOrDirectory(const FileStatus& st) { return st.kind != FileKind::kOther; }

inline bool SameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.fileId == b.fileId; }

}  // namespace plat
