#include "platform/ui_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {

std::string HelpTopicPage(const std::string& hostHelpFile, int context) {
  // Looked up as the programs look up names, so that pages copied in any spelling are found.
  ShortString directory;
  const std::size_t slash = hostHelpFile.rfind('/');
  if (slash == std::string::npos || !Win32().DosPathOfHost(hostHelpFile.substr(0, slash), directory))
    return hostHelpFile;
  if (directory.ends_with("\\")) directory.pop_back();  // a drive's root
  std::string page;
  for (const std::string& name : {std::to_string(context) + ".HTM", std::string("INDEX.HTM")}) {
    const ShortString dosPage = directory + "\\HELP\\" + name;
    if (Win32().Exists(dosPage) && Win32().HostPath(dosPage, page) == kOk) return page;
  }
  return hostHelpFile;
}

// QEL_HELP_VIEWER (default xdg-open) on the topic's page. A bare name is
// looked for on the host PATH, as a shell would find it.
bool RunHelpViewer(const std::string& hostHelpFile, int context) {
  const char* configured = std::getenv("QEL_HELP_VIEWER");
  std::vector<std::string> words = SplitCommandLine(configured != nullptr && *configured ? configured : "xdg-open");
  if (words.empty()) return false;
  std::string viewer = words.front();
  if (viewer.find('/') == std::string::npos && !FindOnHostPath(words.front(), viewer)) return false;
  words.erase(words.begin());
  words.push_back(HelpTopicPage(hostHelpFile, context));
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
