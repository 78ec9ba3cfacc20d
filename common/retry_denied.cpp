#include "common/retry_denied.h"

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/message_pump.h"

int RetryWhileDenied(const std::function<int()>& attempt, std::uint32_t limitMs) {
  int result = attempt();
  if (result != plat::kAccessDenied) return result;
  const std::uint32_t start = plat::GetClock().TickMs();
  for (;;) {
    if (!plat::DispatchOneMessage()) plat::WaitForMessageOrTimeout(1);
    result = attempt();
    // The tick wraps at 2^32; the unsigned difference is the time passed all the same.
    if (result != plat::kAccessDenied || plat::GetClock().TickMs() - start >= limitMs) return result;
  }
}
