/*
 * Keeps a progress value within its range and reports changes through Changed.
 */
#include "installer/gauge.h"

#include <algorithm>

int Gauge::PercentDone() const {
  if (maxValue_ <= 0) return 100;
  return static_cast<int>(progress_ * 100 / maxValue_);
}

void Gauge::SetMaxValue(std::int64_t maxValue) {
  maxValue_ = std::max<std::int64_t>(maxValue, 0);
  // A smaller range pulls the progress down: 80 of 100 becomes 50 of 50.
  progress_ = std::min(progress_, maxValue_);
  Changed();
}

void Gauge::SetProgress(std::int64_t progress) {
  progress = std::clamp<std::int64_t>(progress, 0, maxValue_);
  if (progress == progress_) return;
  progress_ = progress;
  Changed();
}
