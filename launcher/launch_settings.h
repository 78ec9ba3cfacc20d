// The launcher's own settings in [Launch] of the default INI file: the
// window placement, the pause between module starts, the launch at start-up
// and the end after it, and the rows that are unchecked. A value that is
// not what it should be never keeps the launcher from starting: it is
// ignored and the default stays.
#pragma once

#include <optional>

#include "launcher/module_table.h"
#include "platform/short_string.h"

struct LaunchSettings {
  int StartDelay = 5;                 // seconds of pause after each start of a run, 0 to 59
  bool AutoLaunch = false;            // launch the checked rows at start-up
  bool TerminateAfterLaunch = false;  // and end the program after that launch
};

// Left, top, width and height of the main window.
struct WindowPlacement {
  int left = 0, top = 0, width = 0, height = 0;
};

// XYWH, when it holds four decimal integers and a size greater than 0.
std::optional<WindowPlacement> ReadWindowPlacement();
// WaitInt into StartDelay: 5 when missing or not a decimal integer, else
// brought into 0 to 59.
void ReadStartDelay(LaunchSettings& settings);
// LaunchAll and, only when it is exactly ON, Terminate.
void ReadAutoLaunch(LaunchSettings& settings);

// What the Preferences dialog saves: LaunchAll, Terminate (removed when
// off) and WaitInt.
void SavePreferences(const LaunchSettings& settings);

// The closing step of the main window: XYWH, and a NotChecked line for each
// unchecked row in list order in place of the old ones.
void SaveClosingState(const WindowPlacement& placement, const ModuleTable& table, const std::vector<bool>& checked);
