// Text files of the programs' run time: buffered lines over a DosFile.
// Opening returns a DOS code, so that each caller decides what a missing or
// locked file means; a failure in the middle of reading or writing raises the
// run-time I/O error (RuntimeIoError), which the program's top level reports.
//
// A line ends at CR LF, at LF or at a lone CR; written lines end with CR LF.
// Bytes are taken as they are (no end-of-file character, NUL bytes kept).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

class TextFile {
 public:
  explicit TextFile(const FileServices& services) : services_(&services) {}
  ~TextFile();  // closes without reporting: an orderly end calls Close()
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens an existing file for reading.
  int Reset(const ShortString& path, OpenMode mode = OpenMode(Access::kRead, Sharing::kCompatibility));
  // Creates the file (an existing one is emptied) for writing.
  int Rewrite(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  // Opens an existing file for writing at its end.
  int Append(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  // Reads (or, when writing, writes) a file opened elsewhere, which the text
  // file takes over: a file held for its replacement, or the replacement.
  void Attach(DosFile file, const ShortString& name, bool writing);
  // Before the first read of the text file: the read-ahead takes the whole
  // file (up to 8 MB), read in pieces behind one another, so that a copy of
  // the file takes its unchanged lines straight from it in long runs.
  void ReadWhole() { readWhole_ = true; }
  bool IsOpen() const { return file_.IsOpen(); }
  const ShortString& name() const { return name_; }
  DosFile& handle() { return file_; }

  // True when no byte is left to read.
  bool Eof() { return position_ >= filled_ && RefillAtEnd(); }
  // The next line, cut at 255 characters; the rest of a longer line is skipped.
  ShortString ReadLine();
  // The next line whole.
  void ReadLine(std::string& line);
  // The next line whole, valid until the next read: where it lies in the
  // read-ahead, as it lies there.
  std::string_view ReadLineView() {
    // Inline while the next line end is known: most lines are short, and
    // one search of the read-ahead finds the ends of a few dozen.
    if (nextEnd_ < endsFound_) {
      const std::uint32_t entry = lineEnds_[nextEnd_++];
      const std::size_t end = entry >> 1;
      const std::string_view line(readAhead_.get() + position_, end - position_);
      lastInPlaceCrLf_ = (entry & 1) != 0;
      lastInPlace_ = true;
      position_ = end + 1 + (entry & 1);
      return line;
    }
    return ReadLineViewSearching();
  }
  // The line ReadLineView gave lies in the read-ahead and its CR LF follows
  // it there: a copy may take it with its end straight from the file's bytes
  // until the read-ahead is filled again.
  bool LastLineInPlaceWithCrLf() const { return lastInPlaceCrLf_; }
  // The line ReadLineView gave lies in the read-ahead (not in a copy of the
  // text file's own, which the next read changes).
  bool LastLineInPlace() const { return lastInPlace_; }
  // Called before the read-ahead is filled again, while the bytes of the
  // lines read are still there; an empty function for none.
  void SetBeforeRefill(std::function<void()> hook) { beforeRefill_ = std::move(hook); }

  void Write(std::string_view text);
  // text followed by CR LF.
  void WriteLine(std::string_view text);

  // Writes what is buffered; a failure raises the run-time error.
  void Flush();
  // Writes what is buffered and closes; a failure raises the run-time error.
  void Close();

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;  // of the read-ahead and of pending output
  static constexpr std::size_t kBlockMask = 63;          // line ends are looked for 64 bytes at a time
  static constexpr std::size_t kBlocksSearched = 16;     // and found for this many blocks in one go
  // The line ends of a block of the read-ahead, one bit a byte.
  struct LineEnds {
    std::uint64_t at = 0;
    std::uint64_t crLf = 0;
  };
  void Start(const ShortString& path, bool writing);
  bool Fill();
  bool RefillAtEnd();
  // The read-ahead of a file read whole has room behind the bytes read.
  bool HasRoom() const { return readWhole_ && filled_ > 0 && filled_ < readAheadSize_; }
  [[noreturn]] void Fail(int code, const char* operation) const;
  // Raises the run-time error for a write that failed or fell short.
  void CheckWritten(int code, std::size_t put, std::size_t wanted) const;
  // Reads one line; sink gets each piece of it.
  template <typename Sink>
  void ReadLineInto(Sink&& sink);
  // ReadLineView past the line ends known: the search goes on in the
  // read-ahead, which is filled again when it is read to its end.
  std::string_view ReadLineViewSearching();
  // ReadLineView of a line that the read-ahead does not hold whole with its
  // end: a copy of the text file's own.
  std::string_view ReadLineSpilled();
  // Finds the line ends at or after position_ in the next blocks of the
  // read-ahead that hold any, for lineEnds_; false when there is none.
  bool FindLineEnds();
  // The ends of lines in the read-ahead's 64-byte block at block, one bit a
  // byte: a CR, or an LF that no CR comes before, save a CR as the last
  // byte of the read-ahead; and those that are a CR with its LF.
  LineEnds LineEndsAt(std::size_t block) const;
  // The entry of lineEnds_ for the first line end of a block (any value
  // when it has none left).
  static std::uint32_t EntryOf(std::size_t block, const LineEnds& ends);
  // Forgets the line ends found, for a read that moves on by other means.
  void ForgetLineEnds() { nextEnd_ = endsFound_ = searchedTo_ = 0; }

  const FileServices* services_;
  DosFile file_;
  ShortString name_;
  bool writing_ = false;
  std::string buffer_;        // pending output
  std::unique_ptr<char[]> readAhead_;  // of readAheadSize_ bytes, once the file is read
  std::size_t readAheadSize_ = kBufferSize;
  bool readWhole_ = false;
  std::size_t filled_ = 0;    // bytes of the read-ahead that the file gave
  std::size_t position_ = 0;  // next byte of the read-ahead
  // Where the next lines end in the read-ahead, [nextEnd_, endsFound_), as
  // found in its blocks before searchedTo_: the position of each end, times
  // two, plus one for a CR with its LF.
  std::unique_ptr<std::uint32_t[]> lineEnds_;
  std::size_t nextEnd_ = 0;
  std::size_t endsFound_ = 0;
  std::size_t searchedTo_ = 0;
  std::string spill_;         // a line of ReadLineView that the read-ahead does not hold whole
  bool lastInPlaceCrLf_ = false;
  bool lastInPlace_ = false;
  std::function<void()> beforeRefill_;
};

}  // namespace plat
