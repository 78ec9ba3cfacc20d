// A progress gauge as the copy window has two: a range from 0 to MaxValue and
// a progress that stays inside it. The copy moves it on every block, so a
// change costs a few instructions; how it is shown (a bar that repaints only
// when the picture changes, a line of text now and then) is for the
// derived class, told through Changed.
#pragma once

#include <cstdint>

class Gauge {
 public:
  virtual ~Gauge() = default;

  std::int64_t MaxValue() const { return maxValue_; }
  std::int64_t Progress() const { return progress_; }
  // The part done in whole percent, 0 to 100 (100 for an empty range).
  int PercentDone() const;

  void SetMaxValue(std::int64_t maxValue);
  void SetProgress(std::int64_t progress);
  void AddProgress(std::int64_t amount) { SetProgress(progress_ + amount); }
  void Fill() { SetProgress(maxValue_); }

 protected:
  virtual void Changed() {}

 private:
  std::int64_t maxValue_ = 100;
  std::int64_t progress_ = 0;
};
