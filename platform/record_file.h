// Files of fixed-size records of the programs' run time (typed and untyped
// files). Opening returns a DOS code for the caller to judge; a failure in
// the middle of reading or writing raises the run-time I/O error. Reading a
// whole record past the end of the file is the read fault 100, as the run
// time reports it; a write that the disk cannot take is the write fault 101.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/short_string.h"

namespace plat {

class RecordFile {
 public:
  RecordFile(const FileServices& services, std::size_t recordSize) : services_(&services), recordSize_(recordSize) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file.
  int Reset(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  // Creates the file (an existing one is emptied).
  int Rewrite(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  // Opens the file, or creates it empty when there is none, in one step.
  int OpenOrCreate(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  // Creates a file that must not exist yet; 80 when the name is taken.
  int RewriteNew(const ShortString& path, OpenMode mode = OpenMode(Access::kReadWrite, Sharing::kCompatibility));
  bool IsOpen() const { return file_.IsOpen(); }
  const ShortString& name() const { return name_; }
  DosFile& handle() { return file_; }

  // The number of whole records.
  std::int64_t FileSize();
  void Seek(std::int64_t record);
  // Moves past the last whole record (Seek(FileSize()) in one step where
  // the file holds whole records only); returns the number of them.
  std::int64_t SeekPastLast();
  // Reads count whole records.
  void Read(void* records, std::size_t count = 1);
  void Write(const void* records, std::size_t count = 1);
  // Untyped reads and writes: the number of whole records moved; a short
  // count is no error (the end of the file, or a full disk).
  std::size_t BlockRead(void* records, std::size_t count);
  std::size_t BlockWrite(const void* records, std::size_t count);

  std::uint32_t GetTime();
  void SetTime(std::uint32_t dosTime);
  void Close();

 private:
  [[noreturn]] void Fail(int code, const char* operation) const;

  const FileServices* services_;
  std::size_t recordSize_;
  DosFile file_;
  ShortString name_;
};

}  // namespace plat
