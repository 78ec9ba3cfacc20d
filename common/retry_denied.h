// Riding out another program's short hold on a file: an operation that is
// denied (code 5) is tried again until it succeeds, fails otherwise, or has
// been denied for the limit (10 seconds, as the file probe waits), dispatching
// window messages meanwhile. The clock and the waits go through the layer.
#pragma once

#include <cstdint>
#include <functional>

constexpr std::uint32_t kDeniedRetryMs = 10'000;

// Returns the last result of attempt: 0, the first code other than 5, or 5
// when the limit has passed.
int RetryWhileDenied(const std::function<int()>& attempt, std::uint32_t limitMs = kDeniedRetryMs);
