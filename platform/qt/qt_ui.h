// Beep, busy cursor and help viewer of the GUI programs. The busy cursor is
// the screen's cursor as the form library has it: one setting for the whole
// program, not a stack, so that a second "busy" and a second "normal" change
// nothing.
#pragma once

#include <string>

#include "platform/ui_services.h"

namespace plat {

// Needs the application object; installed by it for its lifetime.
class QtUi : public UiBackend {
 public:
  ~QtUi() override;
  void Beep() override;
  void SetBusyCursor(bool busy) override;
  bool ShowHelp(const std::string& hostHelpFile, int context) override;

 private:
  bool busy_ = false;  // the hourglass is up
};

}  // namespace plat
