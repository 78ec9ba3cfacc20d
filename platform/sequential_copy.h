// A copy of one file from its start to its end for a copy loop that moves
// small blocks, as a program of the system sees them (the installer's 2048
// bytes, each followed by a look at the window messages), without a host
// call per block: the source is read ahead and the target written behind in
// large host blocks. A block that the loop reads is a stretch of the
// read-ahead buffer; writing it only marks it, and the buffer goes to the
// host in one write once the loop has written it through, so no byte is
// copied in between. For sequential copies only: files that several
// programs share keep their unbuffered writes.
//
// The target's name never holds a copy cut short: the copy is written into
// a replacement beside it (FileServices::CreateReplacement, under the names
// QELCOPY.$$$, QELCOPY1.$$$, ...) that takes the target's place in one step
// when the copy is closed, complete and dated. Until then the target is as
// it was; a program killed meanwhile leaves it so, and its replacement for a
// later copy in the directory to take over or delete.
//
// A failed host write, or a short one (a full disk), is reported by the
// Write of the block where it shows, the last block of a buffer; what is
// still pending when the copy is closed is reported by Close.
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
  // Writes the block read last. put < its size with result 0: the disk is
  // full, as DOS reports it.
  int Write(std::size_t& put);
  // The copy's last-write time, DOS packed; the target has it from the
  // moment it is put in place.
  int SetTime(std::uint32_t dosTime);
  // Writes what is pending, puts the copy in the target's place and closes
  // both files: 0 or the code of the first failure (101 for a disk that
  // filled up; 5 where the target cannot be replaced: a read-only target, a
  // directory, another open that denies writing). On failure the copy is
  // deleted and the target is as it was.
  int Close();
  // Closes the files of an open copy and deletes the copy: one that did not
  // reach its end. The target is as it was.
  void Discard();

 private:
  int WritePending(std::size_t& hostPut);

  const FileServices* services_ = nullptr;
  ShortString targetName_;
  DosFile source_;
  DosFile target_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t filled_ = 0;   // bytes of the source in the buffer
  std::size_t handed_ = 0;   // of those, bytes the loop has read
  std::size_t written_ = 0;  // of those, bytes the loop has written
  std::size_t flushed_ = 0;  // of those, bytes that went to the host
  std::size_t last_ = 0;     // the size of the block read last, until it is written
  bool sourceEnded_ = false;
  std::optional<std::uint32_t> time_;  // the copy's time stamp, once set
};

}  // namespace plat
