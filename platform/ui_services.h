// The remaining user-interface seams of Windows: beep, busy cursor, and the
// help viewer. On this host a help file is a set of HTML pages that the
// desktop's browser shows: beside the help file NAME.HLP lies the directory
// HELP with a page for each topic, HELP\<context>.HTM, and the contents,
// HELP\INDEX.HTM. The help viewer runs the command in QEL_HELP_VIEWER (a
// bare name is found on the host PATH) with the host path of the topic's
// page; without it the page is opened as the host's file associations have
// it, which is the desktop's browser (xdg-open on POSIX, the shell's
// execute on Win32). A page is a file that exists and whose name tells any
// browser that it is HTML, which neither the help file's own name nor a
// "#topic" after a path would. Tests replace the backend and record.
#pragma once

#include <string>

namespace plat {

class UiBackend {
 public:
  virtual ~UiBackend() = default;
  virtual void Beep() = 0;
  // true: the hourglass; false: the normal cursor.
  virtual void SetBusyCursor(bool busy) = 0;
  // Opens the help file (a host path) at a context; false when no viewer
  // could be started.
  virtual bool ShowHelp(const std::string& hostHelpFile, int context) = 0;
};

UiBackend& GetUi();
// Replaces the backend (null: the console backend again).
void SetUiBackend(UiBackend* backend);

// The page that shows a help file (a host path) at a context: the topic's
// page; the contents for a context without a page (0 among them); the help
// file itself when it has no pages beside it.
std::string HelpTopicPage(const std::string& hostHelpFile, int context);

// Starts the help viewer on the page of a help file's context, without
// waiting; false when it could not be started. Every backend shows help so.
bool RunHelpViewer(const std::string& hostHelpFile, int context);

inline void Beep() { GetUi().Beep(); }
inline void SetBusyCursor(bool busy) { GetUi().SetBusyCursor(busy); }
inline bool ShowHelp(const std::string& hostHelpFile, int context) { return GetUi().ShowHelp(hostHelpFile, context); }

}  // namespace plat
