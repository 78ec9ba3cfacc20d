// The message-pump seam. Every loop that waits on the clock or on a file goes
// through it, so that window messages are dispatched meanwhile (handlers may
// run nested inside the wait) and no loop spins a core. The Qt backend
// processes pending events; the console backend has no messages and sleeps
// briefly when asked to wait.
#pragma once

#include <cstdint>

namespace plat {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Dispatches one pending message; false when there was none.
  virtual bool DispatchOne() = 0;
  // Dispatches every pending message.
  virtual void DispatchAll() = 0;
  // Returns when a message arrives or at most maxMs milliseconds have passed.
  virtual void WaitForMessage(std::uint32_t maxMs) = 0;
};

MessagePump& GetPump();
// Replaces the pump (null: the console pump again).
void SetPump(MessagePump* pump);

inline bool DispatchOneMessage() { return GetPump().DispatchOne(); }
inline void DispatchAllMessages() { GetPump().DispatchAll(); }
// The bounded wait of every polling loop: a message, or a short time.
inline void WaitForMessageOrTimeout(std::uint32_t maxMs) { GetPump().WaitForMessage(maxMs); }

// The longest a polling loop sleeps between two looks.
constexpr std::uint32_t kPollIntervalMs = 10;

}  // namespace plat
