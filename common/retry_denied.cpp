/*
 * Repeats an attempt while it returns access denied; result carries the last code out of the loop.
 */
#include "common/retry_denied.h"

#include "common/time_helpers.h"
#include "platform/dos_error.h"

int RetryWhileDenied(const std::function<int()>& attempt, std::uint32_t limitMs) {
  int result = plat::kOk;
  RetryWhileDispatching(limitMs, [&] {
    result = attempt();
    return result != plat::kAccessDenied;
  });
  return result;
}
