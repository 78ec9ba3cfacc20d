#include "platform/ui_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {

// QEL_HELP_VIEWER (default xdg-open) on the help file. A bare name is looked
// for on the host PATH, as a shell would find it.
bool RunHelpViewer(const std::string& hostHelpFile, int context) {
  const char* configured = std::getenv("QEL_HELP_VIEWER");
  std::vector<std::string> words = SplitCommandLine(configured != nullptr && *configured ? configured : "xdg-open");
  if (words.empty()) return false;
  std::string viewer = words.front();
  if (viewer.find('/') == std::string::npos && !FindOnHostPath(words.front(), viewer)) return false;
  words.erase(words.begin());
  words.push_back(hostHelpFile);
  // xdg-open takes exactly one file, wherever it lies; other viewers are told the topic too.
  if (viewer.substr(viewer.rfind('/') + 1) != "xdg-open") words.push_back(std::to_string(context));
  return SpawnHostProgram(viewer, words, {}, false, nullptr) == kOk;
}

namespace {

class ConsoleUi : public UiBackend {
 public:
  void Beep() override {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
  void SetBusyCursor(bool) override {}
  bool ShowHelp(const std::string& hostHelpFile, int context) override { return RunHelpViewer(hostHelpFile, context); }
};

ConsoleUi& TheConsoleUi() {
  static ConsoleUi ui;
  return ui;
}

UiBackend* g_ui = nullptr;

}  // namespace

UiBackend& GetUi() { return g_ui != nullptr ? *g_ui : TheConsoleUi(); }
void SetUiBackend(UiBackend* backend) { g_ui = backend; }

}  // namespace plat
