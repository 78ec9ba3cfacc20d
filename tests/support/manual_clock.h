// A clock for unit tests: it starts at a chosen local time and moves on only
// by what the code under test does with it: a sleep advances it by the time
// slept, and every reading by one millisecond, so that a loop waiting on it
// always ends and a test of a long wait takes no real time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace testing_support {

class ManualClock : public plat::Clock {
 public:
  // Installs itself as the layer's clock until destroyed.
  ManualClock(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
              std::uint16_t second, std::uint16_t hundredths = 0);
  ~ManualClock() override;

  plat::LocalTime Now() override;
  std::uint32_t TickMs() override;
  void Sleep(std::uint32_t ms) override { Advance(ms); }

  void Advance(std::uint64_t ms) { elapsedMs_ += ms; }
  void SetTick(std::uint32_t tick) { tickBase_ = tick - static_cast<std::uint32_t>(elapsedMs_); }
  // Milliseconds that have passed on this clock since it was made.
  std::uint64_t elapsedMs() const { return elapsedMs_; }

 private:
  std::int64_t startEpochMs_;    // the start as milliseconds since 1970 in local calendar terms
  std::uint64_t elapsedMs_ = 0;  // time passed on the clock
  std::uint32_t tickBase_ = 1000;
};

}  // namespace testing_support
