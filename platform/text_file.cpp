#include "platform/text_file.h"

#include <utility>

#include "platform/dos_error.h"
#include "platform/io_error.h"

namespace plat {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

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
  position_ = 0;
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
  buffer_.resize(kBufferSize);
  std::size_t got = 0;
  if (int e = file_.Read(buffer_.data(), buffer_.size(), got)) Fail(e, "ReadLn");
  buffer_.resize(got);
  position_ = 0;
  return got > 0;
}

bool TextFile::Eof() {
  if (position_ < buffer_.size()) return false;
  return !Fill();
}

template <typename Sink>
void TextFile::ReadLineInto(Sink&& sink) {
  for (;;) {
    if (position_ >= buffer_.size() && !Fill()) return;
    const char* begin = buffer_.data() + position_;
    const std::size_t available = buffer_.size() - position_;
    std::size_t n = 0;
    while (n < available && begin[n] != '\n' && begin[n] != '\r') ++n;
    sink(std::string_view(begin, n));
    position_ += n;
    if (n == available) continue;  // the line goes on in the next block
    const char end = buffer_[position_++];
    if (end == '\r') {
      if (position_ >= buffer_.size()) Fill();
      if (position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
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

void TextFile::Write(std::string_view text) {
  if (!file_.IsOpen()) Fail(kFileNotOpen, "Write");
  if (!writing_) Fail(kFileNotOpenForOutput, "Write");
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) Flush();
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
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
