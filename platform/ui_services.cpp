#include "platform/ui_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {

std::string HelpTopicPage(const std::string& hostHelpFile, int context) {
  // Looked up as the programs look up names, so that pages copied in any spelling are found.
  ShortString helpFile;
  if (!Win32().DosPathOfHost(hostHelpFile, helpFile)) return hostHelpFile;
  const std::size_t slash = helpFile.view().rfind('\\');
  if (slash == std::string_view::npos) return hostHelpFile;
  const ShortString directory = helpFile.substr(0, slash);  // "C:" at a drive's root
  std::string page;
  for (const std::string& name : {std::to_string(context) + ".HTM", std::string("INDEX.HTM")}) {
    const ShortString dosPage = directory + "\\HELP\\" + name;
    if (Win32().Exists(dosPage) && Win32().HostPath(dosPage, page) == kOk) return page;
  }
  return hostHelpFile;
}

// QEL_HELP_VIEWER on the topic's page, or what the host's associations open
// it with (xdg-open, the shell's). A bare name is looked for on the host
// PATH, as a shell would find it.
bool RunHelpViewer(const std::string& hostHelpFile, int context) {
  const std::string page = HelpTopicPage(hostHelpFile, context);
  const char* configured = NonEmptyEnv("QEL_HELP_VIEWER");
  if (configured == nullptr) return OpenWithHostAssociation(page, std::string());
  std::vector<std::string> words = SplitCommandLine(configured);
  if (words.empty()) return false;
  std::string viewer = words.front();
  if (viewer.find_first_of("/\\") == std::string::npos && !FindOnHostPath(words.front(), viewer))
    return false;
  words.erase(words.begin());
  words.push_back(page);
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
