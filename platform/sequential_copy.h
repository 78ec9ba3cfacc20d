// A copy of one file from its start to its end for a copy loop that moves
// small blocks, as a program of the system sees them (the installer's 2048
// bytes, each followed by a look at the window messages), without a host
// call per block: the copy goes to the host in large host blocks, and a
// block of the loop is a stretch of one. Where the host can, a host block
// moves from the source to the copy inside the kernel, the bytes never
// passing through the program (copy_file_range); where it cannot (another
// file system, an old kernel, a file system that refuses), the block is
// read into a buffer and written from it once the loop has written it
// through, so no byte is copied in between. For sequential copies only:
// files that several programs share keep their unbuffered writes.
//
// The target's name never holds a copy cut short: the copy is written into
// a replacement beside it (FileServices::CreateReplacement, under the names
// QELCOPY.$$$, QELCOPY1.$$$, ...) that takes the target's place in one step
// when the copy is closed, complete and dated. Until then the target is as
// it was; a program killed meanwhile leaves it so, and its replacement for a
// later copy in the directory to take over or delete.
//
// A failure shows where a read and a write of the host block would show it:
// a failed host read is reported by the Read of the block that needed it,
// the first block of a host block; a failed host write, or a short one (a
// full disk), by the Write of the block where it shows, the last block of a
// host block. A host block that the kernel fails to move is read and
// written in the program from where the kernel stopped, and the read or the
// write that meets the failure says which it is. What is pending when the
// copy is closed is reported by Close.
//
// What differs between hosts is in sequential_copy_posix.cpp and
// sequential_copy_win32.cpp: TakeOverExecuteBits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

// Gives the open copy target the execute bits of the open source where the
// host has them, for each class that may read the target.
void TakeOverExecuteBits(const DosFile& source, const DosFile& target);

class SequentialCopy {
 public:
  static constexpr std::size_t kDefaultHostBlock = std::size_t{1} << 20;

  // The buffer is made once and serves every file the object copies.
  explicit SequentialCopy(std::size_t hostBlock = kDefaultHostBlock);
  ~SequentialCopy();  // an open copy is discarded
  SequentialCopy(const SequentialCopy&) = delete;
  SequentialCopy& operator=(const SequentialCopy&) = delete;

  // Opens source for reading and makes the replacement that is to take
  // target's place; 0 or the DOS code of the open or the create. On failure
  // nothing stays open. A source with execute bits gives them to the copy
  // (where it is readable), so that a copied host script can still be run.
  // Whether target may be replaced is settled by Close.
  int Open(const FileServices& services, const ShortString& source, const ShortString& target);
  bool IsOpen() const { return source_.IsOpen(); }

  // The next block of up to size bytes; got < size only at the end of the
  // source. A failed host read is reported by the block that needed it.
  int Read(std::size_t size, std::size_t& got);
  // Writes the block read last, before the next is read. put < its size with
  // result 0: the disk is full, as DOS reports it.
  int Write(std::size_t& put);
  // The copy's last-write time, DOS packed; the target has it from the
  // moment it is put in place.
  int SetTime(std::uint32_t dosTime);
  // Writes what is pending, puts the copy as far as the loop has written it
  // in the target's place and closes both files: 0 or the code of the first
  // failure (101 for a disk that
  // filled up; 5 where the target cannot be replaced: a read-only target, a
  // directory, another open that denies writing). On failure the copy is
  // deleted and the target is as it was.
  int Close();
  // Closes the files of an open copy and deletes the copy: one that did not
  // reach its end. The target is as it was.
  void Discard();

 private:
  // The next host block of the source: moved to the copy inside the kernel
  // where the host can, read into the buffer from where it cannot.
  int FillHostBlock();
  int WritePending(std::size_t& hostPut);
  // Cuts the copy after the last byte the loop has written.
  int CutAfterWritten();

  const FileServices* services_ = nullptr;
  ShortString targetName_;
  DosFile source_;
  DosFile target_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // a host block's bytes past those the kernel moved, at their offsets
  // Offsets in the current host block. Its first moved_ bytes are in the
  // copy already, the rest up to filled_ in the buffer.
  std::size_t filled_ = 0;   // bytes of the source in the host block
  std::size_t handed_ = 0;   // of those, bytes the loop has read
  std::size_t written_ = 0;  // of those, bytes the loop has written
  std::size_t moved_ = 0;    // of those, bytes the kernel moved to the copy
  std::size_t flushed_ = 0;  // of those, bytes that are in the copy
  std::size_t last_ = 0;     // the size of the block read last, until it is written
  bool sourceEnded_ = false;
  bool inKernel_ = true;     // the host moves this file's bytes inside the kernel
  bool kernelMovedAny_ = false;
  std::optional<std::uint32_t> time_;  // the copy's time stamp, once set
};

}  // namespace plat
