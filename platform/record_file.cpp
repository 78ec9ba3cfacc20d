/*
 * Turns record numbers and counts into byte offsets and lengths of one DosFile. The opening
 * methods store the name and hand back the code, while later calls pass a failure to Fail, which
 * throws with the operation and that name. Read and Write build on BlockRead and BlockWrite,
 * making a short count an error.
 */
#include "platform/record_file.h"

#include "platform/dos_error.h"
#include "platform/io_error.h"

namespace plat {

int RecordFile::Reset(const ShortString& path, OpenMode mode) {
  name_ = path;
  return services_->Open(path, mode, file_);
}

int RecordFile::Rewrite(const ShortString& path, OpenMode mode) {
  name_ = path;
  return services_->Create(path, mode, file_);
}

int RecordFile::OpenOrCreate(const ShortString& path, OpenMode mode) {
  name_ = path;
  return services_->OpenOrCreate(path, mode, file_);
}

int RecordFile::RewriteNew(const ShortString& path, OpenMode mode) {
  name_ = path;
  return services_->CreateNew(path, mode, file_);
}

void RecordFile::Fail(int code, const char* operation) const {
  ThrowIoError(code, std::string(operation) + "(" + name_.str() + ")");
}

std::int64_t RecordFile::FileSize() {
  std::int64_t bytes = 0;
  if (int e = file_.Size(bytes)) Fail(e, "FileSize");
  // The division drops a partial last record; recordSize_ must not be zero.
  return bytes / static_cast<std::int64_t>(recordSize_);
}

void RecordFile::Seek(std::int64_t record) {
  if (int e = file_.Seek(record * static_cast<std::int64_t>(recordSize_))) Fail(e, "Seek");
}

std::int64_t RecordFile::SeekPastLast() {
  std::int64_t bytes = 0;
  if (int e = file_.SeekToEnd(bytes)) Fail(e, "Seek");
  const std::int64_t records = bytes / static_cast<std::int64_t>(recordSize_);
  // With 10-byte records, 25 bytes give 2 records and the position returns from 25 to 20.
  if (records * static_cast<std::int64_t>(recordSize_) != bytes) Seek(records);  // a partial record is written over
  return records;
}

void RecordFile::Read(void* records, std::size_t count) {
  // The whole records that did arrive are already in the caller's buffer when this throws.
  if (BlockRead(records, count) != count) Fail(kReadFault, "Read");
}

void RecordFile::Write(const void* records, std::size_t count) {
  if (BlockWrite(records, count) != count) Fail(kWriteFault, "Write");
}

std::size_t RecordFile::BlockRead(void* records, std::size_t count) {
  std::size_t got = 0;
  if (int e = file_.Read(records, count * recordSize_, got)) Fail(e, "Read");
  if (got % recordSize_ != 0) {  // a partial record at the end does not count
    std::int64_t position = 0;
    // Stepping back over the fragment keeps the next read on a record boundary: 25 bytes got of
    // 10-byte records move it back 5.
    if (file_.Position(position) == 0) file_.Seek(position - static_cast<std::int64_t>(got % recordSize_));
  }
  return got / recordSize_;
}

std::size_t RecordFile::BlockWrite(const void* records, std::size_t count) {
  std::size_t put = 0;
  if (int e = file_.Write(records, count * recordSize_, put)) Fail(e, "Write");
  return put / recordSize_;
}

std::uint32_t RecordFile::GetTime() {
  std::uint32_t time = 0;
  if (int e = file_.GetTime(time)) Fail(e, "GetFTime");
  return time;
}

void RecordFile::SetTime(std::uint32_t dosTime) {
  if (int e = file_.SetTime(dosTime)) Fail(e, "SetFTime");
}

void RecordFile::Close() {
  // Closing twice, or before any open, is no error.
  if (!file_.IsOpen()) return;
  if (int e = file_.Close()) Fail(e, "Close");
}

}  // namespace plat
