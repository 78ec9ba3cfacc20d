#include "platform/sequential_copy.h"

#include <algorithm>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_time.h"

namespace plat {

SequentialCopy::SequentialCopy(std::size_t hostBlock)
    : capacity_(hostBlock), buffer_(std::make_unique<char[]>(hostBlock)) {}

SequentialCopy::~SequentialCopy() { Discard(); }

int SequentialCopy::Open(const FileServices& services, const ShortString& source, const ShortString& target) {
  Discard();
  services_ = &services;
  targetName_ = target;
  filled_ = handed_ = written_ = flushed_ = last_ = 0;
  sourceEnded_ = false;
  time_.reset();
  if (int e = services.Open(source, OpenMode(Access::kRead, Sharing::kCompatibility), source_)) return e;
  if (int e = services.CreateReplacement(target, kCopyReplacementBase, target_)) {
    source_.Close();
    return e;
  }
  TakeOverExecuteBits(source_, target_);
  return kOk;
}

int SequentialCopy::Read(std::size_t size, std::size_t& got) {
  got = 0;
  if (!IsOpen()) return kInvalidHandle;
  if (handed_ == filled_ && !sourceEnded_) {
    // What the loop wrote goes to the host before the buffer is refilled;
    // what it read without writing is left out.
    std::size_t hostPut = 0;
    if (int e = WritePending(hostPut)) return e;
    if (flushed_ < written_) return kWriteFault;  // a loop that read on past a full disk
    std::size_t hostGot = 0;
    const int e = source_.Read(buffer_.get(), capacity_, hostGot);
    filled_ = handed_ = written_ = flushed_ = 0;
    if (e != kOk) return e;
    filled_ = hostGot;
    sourceEnded_ = hostGot < capacity_;
  }
  got = std::min(size, filled_ - handed_);
  handed_ += got;
  last_ = got;
  return kOk;
}

int SequentialCopy::Write(std::size_t& put) {
  put = 0;
  if (!IsOpen()) return kInvalidHandle;
  const std::size_t block = std::exchange(last_, 0);
  const std::size_t blockStart = written_;
  written_ += block;
  if (written_ < filled_) {
    put = block;
    return kOk;
  }
  std::size_t hostPut = 0;
  if (int e = WritePending(hostPut)) return e;
  put = flushed_ > blockStart ? std::min(block, flushed_ - blockStart) : 0;
  return kOk;
}

int SequentialCopy::WritePending(std::size_t& hostPut) {
  hostPut = 0;
  if (flushed_ >= written_) return kOk;
  const int e = target_.Write(buffer_.get() + flushed_, written_ - flushed_, hostPut);
  flushed_ += hostPut;
  return e;
}

int SequentialCopy::SetTime(std::uint32_t dosTime) {
  if (!IsOpen()) return kInvalidHandle;
  if (!HostTimeFromDos(dosTime)) return kInvalidData;
  time_ = dosTime;
  return kOk;
}

int SequentialCopy::Close() {
  if (!IsOpen()) return kInvalidHandle;
  std::size_t hostPut = 0;
  int result = WritePending(hostPut);
  if (result == kOk && flushed_ < written_) result = kWriteFault;
  // The stamp after the last write, so that the copy has it when its name
  // becomes the target's, not only at the close after.
  if (result == kOk && time_) result = target_.SetTime(*time_);
  if (result == kOk) result = services_->Replace(target_, targetName_, Durability::kSurvivesKill);
  if (result != kOk) {
    Discard();
    return result;
  }
  result = target_.Close();
  if (int e = source_.Close(); result == kOk) result = e;
  return result;
}

void SequentialCopy::Discard() {
  if (!IsOpen()) return;
  services_->DiscardReplacement(target_);
  source_.Close();
}

}  // namespace plat
