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
// A failed host write, or a short one (a full disk), is reported by the
// Write of the block where it shows, the last block of a buffer; what is
// still pending when the copy is closed is reported by Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

class SequentialCopy {
 public:
  static constexpr std::size_t kDefaultHostBlock = std::size_t{1} << 20;

  // The buffer is made once and serves every file the object copies.
  explicit SequentialCopy(std::size_t hostBlock = kDefaultHostBlock);
  ~SequentialCopy();  // an open copy is closed, its target kept as far as written
  SequentialCopy(const SequentialCopy&) = delete;
  SequentialCopy& operator=(const SequentialCopy&) = delete;

  // Opens source for reading and creates (or empties) target for writing;
  // 0 or the DOS code of the open or the create. The target is not touched
  // when the source cannot be opened; on failure nothing stays open. A source
  // with execute bits gives them to the target (where the target is
  // readable), so that a copied host script can still be run.
  int Open(const FileServices& services, const ShortString& source, const ShortString& target);
  bool IsOpen() const { return source_.IsOpen(); }

  // The next block of up to size bytes; got < size only at the end of the
  // source. A failed host read is reported by the block that needed it.
  int Read(std::size_t size, std::size_t& got);
  // Writes the block read last. put < its size with result 0: the disk is
  // full, as DOS reports it.
  int Write(std::size_t& put);
  // The target's last-write time, DOS packed; it holds once the target is closed.
  int SetTime(std::uint32_t dosTime);
  // Writes what is pending and closes both files: 0 or the code of the
  // first failure (101 for a disk that filled up).
  int Close();
  // Closes the files if they are still open and deletes the target: a copy
  // that did not reach its end, or whose Close failed.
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
};

}  // namespace plat
