/*
 * Starts an X server and a window manager as child processes and takes pictures of the screen
 * through a helper program, which is started anew for each picture. The constructor goes step by
 * step: the server names its display, the window manager is started on it, and the helper confirms
 * that it runs. A non-empty name_ stands for success of all three.
 */
#include "tests/support/x_display.h"

#include <unistd.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"

namespace testing_support {
namespace {

const char* const kServer = "/usr/bin/Xvfb";
const char* const kWindowManager = "/usr/bin/openbox";

}  // namespace

XDisplay::XDisplay() {
  if (::access(kServer, X_OK) != 0 || ::access(kWindowManager, X_OK) != 0) return;
  // -displayfd lets the server pick a free display and write its number
  // once it accepts connections.
  server_ = std::make_unique<ChildProcess>(
      kServer, std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  // An empty line means that the server gave no display number.
  const std::string number = server_->ReadLine();
  if (number.empty()) {
    server_.reset();
    return;
  }
  name_ = ":" + number;
  // Set only until the constructor returns; the window manager inherits it, while tests must pass
  // Name() on themselves.
  const ScopedEnv display("DISPLAY", name_.c_str());
  windowManager_ = std::make_unique<ChildProcess>(kWindowManager, std::vector<std::string>{"--sm-disable"},
                                                  ChildOptions{.workDir = "", .mergeStderr = true});
  // A window mapped while the window manager is still starting may never be
  // managed; the programs under test start only once it runs.
  ChildProcess ready(QEL_X_SCREEN_GRAB, {name_, "--window-manager", "10"}, {.workDir = "", .mergeStderr = true});
  // The output is read to its end before the wait, so that the helper cannot block on a full pipe.
  ready.ReadAll();
  if (ready.Wait() != 0) {
    windowManager_.reset();
    server_.reset();
    // Makes Available() false again.
    name_.clear();
  }
}

XDisplay::~XDisplay() {
  windowManager_.reset();  // killed and reaped before the server goes
  server_.reset();
}

namespace {

std::string ScreenshotFile(const std::string& name) {
  const std::filesystem::path dir(QEL_SCREENSHOT_DIR);
  std::error_code ec;
  // An error is not reported here; it shows when the helper cannot save the picture.
  std::filesystem::create_directories(dir, ec);
  return (dir / (name + ".png")).string();
}

}  // namespace

bool XDisplay::SaveScreenWhenShown(const std::string& title, const std::string& name, int timeoutSeconds) const {
  if (!Available()) return false;
  ChildProcess grab(QEL_X_SCREEN_GRAB, {name_, title, ScreenshotFile(name), std::to_string(timeoutSeconds)},
                    {.workDir = "", .mergeStderr = true});
  grab.ReadAll();
  return grab.Wait() == 0;
}

ScreenWatch::ScreenWatch(const XDisplay& display, const std::string& title, const std::string& name,
                         int timeoutSeconds) {
  if (!display.Available()) return;
  grab_ = std::make_unique<ChildProcess>(
      QEL_X_SCREEN_GRAB,
      std::vector<std::string>{display.name_, title, ScreenshotFile(name), std::to_string(timeoutSeconds), "--hold"});
  watching_ = grab_->ReadLine() == "watching";
}

// Defined here because ChildProcess is incomplete in the header, and unique_ptr needs the whole
// type to delete it.
ScreenWatch::~ScreenWatch() = default;

// Works once for each watch, as the helper reads one process id, takes one picture and exits.
bool ScreenWatch::SaveHolding(int pid) {
  if (!watching_) return false;
  grab_->WriteLine(std::to_string(pid));
  grab_->ReadAll();
  return grab_->Wait() == 0;
}

}  // namespace testing_support
