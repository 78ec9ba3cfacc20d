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
  friend class ScreenWatch;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::string name_;
};

// The same for a window that is up for a moment only: the watch looks before
// the program is started, and the program is stopped while the screen is
// saved, so that neither a slow start of the watch nor a busy machine can let
// the window come and go unseen.
//   ScreenWatch watch(desktop, "QEL Gateway Installation", "setup_desktop");
//   ChildProcess program(...);
//   EXPECT_TRUE(watch.SaveHolding(program.Pid()));
class ScreenWatch {
 public:
  // Returns once the watch looks; Watching() tells whether it does.
  ScreenWatch(const XDisplay& display, const std::string& title, const std::string& name, int timeoutSeconds = 20);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool Watching() const { return watching_; }
  // Waits for the window of the program (its process id), stops the program,
  // saves the screen and lets it go on; true when the window was shown and is
  // in the picture.
  bool SaveHolding(int pid);

 private:
  std::unique_ptr<ChildProcess> grab_;
  bool watching_ = false;
};

}  // namespace testing_support
