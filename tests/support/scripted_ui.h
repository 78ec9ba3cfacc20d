// Scripted stand-ins for the user-interface seams: message boxes are recorded
// and answered as the test chose, the pump counts what it dispatched and can
// run a handler on a dispatch, and the UI backend records beeps, cursors and
// help requests. Each installs itself for its lifetime.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/ui_services.h"

namespace testing_support {

struct RecordedBox {
  std::string text;
  std::string caption;
  std::uint32_t style = 0;
};

class ScriptedMessageBoxes : public plat::MessageBoxBackend {
 public:
  ScriptedMessageBoxes() { plat::SetMessageBoxBackend(this); }
  ~ScriptedMessageBoxes() override { plat::SetMessageBoxBackend(nullptr); }
  // The answers of the next boxes, in order; without one a box gets its default button.
  void Answer(int button) { answers_.push_back(button); }
  int Show(const ShortString& text, const ShortString& caption, std::uint32_t style) override;
  std::vector<RecordedBox> boxes;

 private:
  std::deque<int> answers_;
};

class ScriptedPump : public plat::MessagePump {
 public:
  ScriptedPump() { plat::SetPump(this); }
  ~ScriptedPump() override { plat::SetPump(nullptr); }
  // Messages waiting; each dispatch takes one and runs onDispatch.
  int pending = 0;
  int dispatched = 0;
  int waits = 0;
  std::function<void()> onDispatch;
  bool DispatchOne() override;
  void DispatchAll() override {
    while (DispatchOne()) {
    }
  }
  // Waiting lets the clock run on by the time waited (through the clock's sleep).
  void WaitForMessage(std::uint32_t maxMs) override;
};

class ScriptedUi : public plat::UiBackend {
 public:
  ScriptedUi() { plat::SetUiBackend(this); }
  ~ScriptedUi() override { plat::SetUiBackend(nullptr); }
  void Beep() override { ++beeps; }
  void SetBusyCursor(bool busy) override { cursors.push_back(busy); }
  bool ShowHelp(const std::string& hostHelpFile, int context) override {
    helpFiles.push_back(hostHelpFile);
    helpContexts.push_back(context);
    return true;
  }
  int beeps = 0;
  std::vector<bool> cursors;
  std::vector<std::string> helpFiles;
  std::vector<int> helpContexts;
};

}  // namespace testing_support
