// The remaining user-interface seams of Windows: beep, busy cursor, and the
// help viewer. The gateway's help file cannot be shown on this host as it is,
// so the help viewer runs the command in QEL_HELP_VIEWER (default xdg-open;
// a bare name is found on the host PATH) with the help file's host path and,
// for a viewer other than xdg-open, the context number as a further
// argument. Tests replace the backend and record.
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

// Starts the help viewer on a help file (a host path) at a context, without
// waiting; false when it could not be started. Every backend shows help so.
bool RunHelpViewer(const std::string& hostHelpFile, int context);

inline void Beep() { GetUi().Beep(); }
inline void SetBusyCursor(bool busy) { GetUi().SetBusyCursor(busy); }
inline bool ShowHelp(const std::string& hostHelpFile, int context) { return GetUi().ShowHelp(hostHelpFile, context); }

}  // namespace plat
