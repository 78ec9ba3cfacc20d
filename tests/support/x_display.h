// A real X server with a window manager (Xvfb and openbox), started by a test
// and ended with it, so that a GUI program's windows can be seen as a user
// sees them: captions, frames, placement, always-on-top. The offscreen
// pictures of the other GUI tests hold the client area only.
#pragma once

#include <memory>
#include <string>

namespace testing_support {

class ChildProcess;

class XDisplay {
 public:
  // Starts the server and the window manager; Available() tells whether both run.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // False where Xvfb or openbox is not installed or the server did not come up.
  bool Available() const { return !name_.empty(); }
  // The server's name for DISPLAY, such as ":93".
  const std::string& Name() const { return name_; }

  // Waits until the window manager shows a window with this title, then saves
  // the whole screen as tests/screenshots/NAME.png. True when the window came
  // up in time and the picture was saved; the screen is saved also after a
  // timeout, so that a failure can be looked at.
  bool SaveScreenWhenShown(const std::string& title, const std::string& name, int timeoutSeconds = 20) const;

 private:
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::string name_;
};

}  // namespace testing_support
