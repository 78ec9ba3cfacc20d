#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos_error.h"
#include "platform/io_error.h"

namespace plat {
namespace {

// The most that the read-ahead of a file read whole takes in one piece,
// and how much of it one read gives.
constexpr std::int64_t kWholeFileLimit = 8 * 1024 * 1024;
constexpr std::size_t kWholeFilePiece = 256 * 1024;

// The CRs and the LFs of 64 bytes, one bit a byte: lines are short and
// many, so one look at a block answers the search of several.
struct LineEndBytes {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

LineEndBytes LineEndBytesOf(const char* block) {
  LineEndBytes found;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    found.cr |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))} << (16 * i);
    found.lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))} << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    found.cr |= std::uint64_t{block[i] == '\r'} << i;
    found.lf |= std::uint64_t{block[i] == '\n'} << i;
  }
#endif
  return found;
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
  ForgetLineEnds();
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
  // Made once and never cleared: a text file read is often a few lines.
  if (!readAhead_) {
    std::int64_t size = 0;
    // Should the size be unknown, the file is read in blocks all the same.
    if (readWhole_ && file_.Size(size) == kOk)
      readAheadSize_ = static_cast<std::size_t>(std::clamp<std::int64_t>(size, kBufferSize, kWholeFileLimit));
    readAhead_.reset(new char[readAheadSize_]);
  }
  std::size_t got = 0;
  if (HasRoom()) {
    // A file read whole is read on behind the bytes already there, a piece
    // at a time, each looked at while it is fresh in the cache; the block
    // of the last byte there was looked at without the bytes to come.
    searchedTo_ = std::min(searchedTo_, (filled_ - 1) & ~kBlockMask);
  } else {
    if (beforeRefill_) beforeRefill_();
    position_ = filled_ = 0;
    ForgetLineEnds();
  }
  const std::size_t wanted = std::min(readAheadSize_ - filled_, readWhole_ ? kWholeFilePiece : readAheadSize_);
  // One host read: a file that ended short of it is read again at the next
  // fill, which a reader that stops before the end never needs.
  if (int e = file_.ReadSome(readAhead_.get() + filled_, wanted, got)) Fail(e, "ReadLn");
  filled_ += got;
  return got > 0;
}

bool TextFile::RefillAtEnd() { return !Fill(); }

template <typename Sink>
void TextFile::ReadLineInto(Sink&& sink) {
  ForgetLineEnds();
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

bool TextFile::FindLineEnds() {
  constexpr std::size_t kBlock = kBlockMask + 1;
  // Room for every byte of the blocks searched, and for the positions that
  // the last block writes beyond its own.
  constexpr std::size_t kRoom = kBlocksSearched * kBlock + 4;
  if (!lineEnds_) lineEnds_.reset(new std::uint32_t[kRoom]);
  nextEnd_ = endsFound_ = 0;
  // The blocks before searchedTo_ have no line end left after position_.
  std::size_t block = std::max(position_ & ~kBlockMask, searchedTo_);
  for (std::size_t searched = 0; block < filled_ && (endsFound_ == 0 || searched < kBlocksSearched);
       block += kBlock, ++searched) {
    LineEnds ends = LineEndsAt(block);
    if (block < position_) ends.at &= ~std::uint64_t{0} << (position_ - block);
    // Four entries whatever the block holds (most hold fewer), so that the
    // count of its line ends decides no branch of the common case.
    std::uint32_t* const out = lineEnds_.get() + endsFound_;
    std::size_t found = 0;
    for (int i = 0; i < 4; ++i, ends.at &= ends.at - 1) {
      out[i] = EntryOf(block, ends);
      found += ends.at != 0;
    }
    for (; ends.at != 0; ends.at &= ends.at - 1) out[found++] = EntryOf(block, ends);
    endsFound_ += found;
  }
  searchedTo_ = block;
  return endsFound_ > 0;
}

std::uint32_t TextFile::EntryOf(std::size_t block, const LineEnds& ends) {
  const auto at = static_cast<unsigned>(std::countr_zero(ends.at)) & kBlockMask;
  return static_cast<std::uint32_t>((block + at) << 1 | ((ends.crLf >> at) & 1));
}

TextFile::LineEnds TextFile::LineEndsAt(std::size_t block) const {
  constexpr std::size_t kBlock = kBlockMask + 1;
  LineEndBytes found;
  if (block + kBlock <= filled_) {
    found = LineEndBytesOf(readAhead_.get() + block);
  } else {
    // The last block of what the file gave: the bytes after it are no line ends.
    char last[kBlock] = {};
    std::copy(readAhead_.get() + block, readAhead_.get() + filled_, last);
    found = LineEndBytesOf(last);
  }
  const bool crBefore = block > 0 && readAhead_[block - 1] == '\r';
  const bool lfAfter = block + kBlock < filled_ && readAhead_[block + kBlock] == '\n';
  LineEnds ends;
  // An LF right after a CR belongs to the CR's line end.
  ends.at = found.cr | (found.lf & ~((found.cr << 1) | std::uint64_t{crBefore}));
  ends.crLf = found.cr & ((found.lf >> 1) | (std::uint64_t{lfAfter} << kBlockMask));
  // A CR that ends what the file gave may have its LF in the next read:
  // its line is read by other means.
  if (block + kBlock >= filled_ && readAhead_[filled_ - 1] == '\r')
    ends.at &= ~(std::uint64_t{1} << (filled_ - 1 - block));
  return ends;
}

std::string_view TextFile::ReadLineViewSearching() {
  for (;;) {
    if (position_ < filled_ && FindLineEnds()) return ReadLineView();
    // A line that goes on past the bytes read stays where it lies while the
    // read-ahead has room for the rest.
    if ((position_ < filled_ && !HasRoom()) || !Fill()) return ReadLineSpilled();
  }
}

std::string_view TextFile::ReadLineSpilled() {
  lastInPlaceCrLf_ = lastInPlace_ = false;
  ReadLine(spill_);
  return spill_;
}

void TextFile::Write(std::string_view text) {
  if (!file_.IsOpen()) Fail(kFileNotOpen, "Write");
  if (!writing_) Fail(kFileNotOpenForOutput, "Write");
  if (text.size() >= kBufferSize) {
    // A large piece (lines copied from a read-ahead) goes out as it is.
    Flush();
    std::size_t put = 0;
    const int e = file_.Write(text.data(), text.size(), put);
    CheckWritten(e, put, text.size());
    return;
  }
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
  CheckWritten(e, put, wanted);
}

void TextFile::CheckWritten(int code, std::size_t put, std::size_t wanted) const {
  if (code != 0) Fail(code, "Write");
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
