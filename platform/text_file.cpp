#include "platform/text_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/io_error.h"

namespace plat {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Where the first CR or LF lies in text (size when there is none), eight
// bytes at a time: lines are short and many.
std::size_t LineEndIn(const char* text, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= size; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + at, 8);
      const std::uint64_t cr = word ^ (kOnes * '\r'), lf = word ^ (kOnes * '\n');
      // A byte of 0 sets its high bit here; the lowest bit set is exact.
      const std::uint64_t found = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
      if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  while (at < size && text[at] != '\r' && text[at] != '\n') ++at;
  return at;
}

}  // namespace

TextFile::~TextFile() {
  if (file_.IsOpen()) {
    try {
      Flush();
    } catch (const RuntimeIoError&) {
      // An unwinding caller has a report of its own to make.
    }
    file_.Close();
  }
}

void TextFile::Start(const ShortString& path, bool writing) {
  if (file_.IsOpen()) file_.Close();
  name_ = path;
  writing_ = writing;
  buffer_.clear();
  position_ = filled_ = 0;
}

int TextFile::Reset(const ShortString& path, OpenMode mode) {
  Start(path, false);
  return services_->Open(path, mode, file_);
}

int TextFile::Rewrite(const ShortString& path, OpenMode mode) {
  Start(path, true);
  return services_->Create(path, mode, file_);
}

void TextFile::Attach(DosFile file, const ShortString& name, bool writing) {
  Start(name, writing);
  file_ = std::move(file);
}

int TextFile::Append(const ShortString& path, OpenMode mode) {
  if (int e = Reset(path, mode)) return e;
  writing_ = true;
  std::int64_t size = 0;
  if (int e = file_.Size(size); e != 0 || (e = file_.Seek(size)) != 0) {
    file_.Close();
    return e;
  }
  return kOk;
}

void TextFile::Fail(int code, const char* operation) const {
  ThrowIoError(code, std::string(operation) + "(" + name_.str() + ")");
}

bool TextFile::Fill() {
  if (!file_.IsOpen()) Fail(kFileNotOpen, "ReadLn");
  if (writing_) Fail(kFileNotOpenForInput, "ReadLn");
  if (beforeRefill_) beforeRefill_();
  // Made once and never cleared: a text file read is often a few lines.
  if (!readAhead_) readAhead_.reset(new char[kBufferSize]);
  std::size_t got = 0;
  position_ = filled_ = 0;
  if (int e = file_.Read(readAhead_.get(), kBufferSize, got)) Fail(e, "ReadLn");
  filled_ = got;
  return got > 0;
}

bool TextFile::RefillAtEnd() { return !Fill(); }

template <typename Sink>
void TextFile::ReadLineInto(Sink&& sink) {
  for (;;) {
    if (position_ >= filled_ && !Fill()) return;
    const char* begin = readAhead_.get() + position_;
    const std::size_t available = filled_ - position_;
    std::size_t n = 0;
    while (n < available && begin[n] != '\n' && begin[n] != '\r') ++n;
    sink(std::string_view(begin, n));
    position_ += n;
    if (n == available) continue;  // the line goes on in the next block
    const char end = readAhead_[position_++];
    if (end == '\r') {
      if (position_ >= filled_) Fill();
      if (position_ < filled_ && readAhead_[position_] == '\n') ++position_;
    }
    return;
  }
}

ShortString TextFile::ReadLine() {
  ShortString line;
  ReadLineInto([&](std::string_view piece) { line.append(piece); });
  return line;
}

void TextFile::ReadLine(std::string& line) {
  line.clear();
  ReadLineInto([&](std::string_view piece) { line.append(piece); });
}

std::string_view TextFile::ReadLineView() {
  if (position_ >= filled_) Fill();
  const char* begin = readAhead_.get() + position_;
  const std::size_t available = filled_ - position_;
  const std::size_t n = LineEndIn(begin, available);
  // The line and its end lie in the read-ahead (a CR with the byte after it,
  // which may be its LF).
  lastInPlaceCrLf_ = false;
  if (n + 1 < available || (n < available && begin[n] == '\n')) {
    position_ += n + 1;
    if (begin[n] == '\r' && readAhead_[position_] == '\n') {
      ++position_;
      lastInPlaceCrLf_ = true;
    }
    return std::string_view(begin, n);
  }
  ReadLine(spill_);
  return spill_;
}

void TextFile::Write(std::string_view text) {
  if (!file_.IsOpen()) Fail(kFileNotOpen, "Write");
  if (!writing_) Fail(kFileNotOpenForOutput, "Write");
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) Flush();
}

void TextFile::WriteLine(std::string_view text) {
  if (!file_.IsOpen()) Fail(kFileNotOpen, "Write");
  if (!writing_) Fail(kFileNotOpenForOutput, "Write");
  buffer_.append(text).append("\r\n");
  if (buffer_.size() >= kBufferSize) Flush();
}

void TextFile::Flush() {
  if (!writing_ || buffer_.empty()) return;
  std::size_t put = 0;
  const int e = file_.Write(buffer_.data(), buffer_.size(), put);
  const std::size_t wanted = buffer_.size();
  buffer_.clear();
  if (e != 0) Fail(e, "Write");
  if (put < wanted) Fail(kWriteFault, "Write");  // the disk is full
}

void TextFile::Close() {
  if (!file_.IsOpen()) return;
  try {
    Flush();
  } catch (const RuntimeIoError&) {
    file_.Close();
    throw;
  }
  if (int e = file_.Close()) Fail(e, "Close");
}

}  // namespace plat
