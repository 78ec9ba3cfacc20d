#include "platform/message_pump.h"

#include <algorithm>

#include "platform/clock.h"

namespace plat {
namespace {

// A console program has no window messages: waiting means a short sleep.
class ConsolePump : public MessagePump {
 public:
  bool DispatchOne() override { return false; }
  void DispatchAll() override {}
  void WaitForMessage(std::uint32_t maxMs) override { GetClock().Sleep(std::min(maxMs, kPollIntervalMs)); }
};

ConsolePump& TheConsolePump() {
  static ConsolePump pump;
  return pump;
}

MessagePump* g_pump = nullptr;

}  // namespace

MessagePump& GetPump() { return g_pump != nullptr ? *g_pump : TheConsolePump(); }
void SetPump(MessagePump* pump) { g_pump = pump; }

}  // namespace plat
