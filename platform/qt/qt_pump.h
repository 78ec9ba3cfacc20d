// The message pump of the GUI programs: Qt's pending events are the window
// messages that a wait dispatches.
#pragma once

#include "platform/message_pump.h"

namespace plat {

// Needs the application object; installed by it for its lifetime.
class QtPump : public MessagePump {
 public:
  // Processes the events pending now; false when there were none.
  bool DispatchOne() override;
  void DispatchAll() override;
  // Sleeps in Qt's event dispatcher until an event arrives or the time is up.
  void WaitForMessage(std::uint32_t maxMs) override;
};

}  // namespace plat
