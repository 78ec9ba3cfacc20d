/*
 * Answers message boxes from a queue and simulates a message loop by counters, with waiting passed
 * to the installed clock.
 */
#include "tests/support/scripted_ui.h"

#include <algorithm>

#include "platform/clock.h"

namespace testing_support {

int ScriptedMessageBoxes::Show(const ShortString& text, const ShortString& caption, std::uint32_t style) {
  boxes.push_back(RecordedBox{text.str(), caption.str(), style});
  if (answers_.empty()) return plat::DefaultAnswer(style);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

bool ScriptedPump::DispatchOne() {
  if (pending <= 0) return false;
  // The counts change before the handler runs, so it can add messages or dispatch again.
  --pending;
  ++dispatched;
  if (onDispatch) onDispatch();
  return true;
}

void ScriptedPump::WaitForMessage(std::uint32_t maxMs) {
  ++waits;
  plat::GetClock().Sleep(std::min(maxMs, plat::kPollIntervalMs));
}

}  // namespace testing_support
