#include "installer/create_icons.h"

#include <cstdio>

#include "common/file_probe.h"
#include "common/gemevar.h"
#include "platform/dde.h"
#include "platform/file_services.h"
#include "platform/message_box.h"
#include "platform/shell_services.h"
#include "platform/windows_system.h"

namespace {

constexpr char kGroupName[] = "QEL";

// Where a desktop's menu files the gateway's programs, besides the submenu.
constexpr char kMenuCategories[] = "Network;Email;";

struct ProgramItem {
  const char* file;     // in InstallDir
  const char* title;    // of the group item and of the shortcut
  const char* comment;  // the menu entry's tooltip
};
constexpr ProgramItem kProgramItems[] = {
    {"QELADM32.EXE", "QEL Administrator", "Administer the QEL mail gateway"},
    {"LAUNCH.EXE", "QEL StartDeck", "Start the modules of the QEL mail gateway"},
    {"QEL32.EXE", "QEL Engine", "Run the engine of the QEL mail gateway"},
    {"QELWEBAD.EXE", "QEL WebAdmin", "Administer the QEL mail gateway from a web browser"},
};

ShortString ProgramPath(const ProgramItem& item) { return InstallDir + "\\" + item.file; }
bool IsInstalled(const ProgramItem& item) { return ProbeFile(ProgramPath(item), false, true) == 0; }

// A Program Manager command as the DDE component sends it.
ShortString Macro(const ShortString& command) { return command + "\r\n"; }

void CreateProgramManagerGroup() {
  plat::DdeConversation programManager;
  programManager.Open("ProgMan", "");
  if (!programManager.Execute(Macro(ShortString("[CreateGroup(") + kGroupName + ")]"))) {
    ShowMessageBox("Unable to create group!", "DDE Error", plat::MB_OK | plat::MB_ICONWARNING);
  } else {
    for (const ProgramItem& item : kProgramItems)
      if (IsInstalled(item))
        programManager.Execute(Macro("[AddItem(" + ProgramPath(item) + "," + item.title + ",,,)]"));
  }
  programManager.Close();
}

// A shortcut with no arguments, no hotkey, the program's own icon and a
// normal window. A Windows shortcut shows the program's description where
// it has none of its own; a desktop entry has only its comment, so the
// shortcut carries one.
void CreateShellLink(const ShortString& linkFile, const ShortString& target, const ProgramItem& item) {
  plat::ShellLink link;
  link.target = target;
  link.description = item.comment;
  link.categories = kMenuCategories;
  link.workingDirectory = InstallDir;
  link.iconFile = target;
  link.iconIndex = 0;
  link.setIcon = true;
  link.showCommand = 1;
  plat::SaveShellLink(linkFile, link);
}

void CreateShortcuts() {
  const ShortString programs = plat::ShellFolderPath("Programs");
  if (programs.empty()) return;
  const ShortString folder = programs + "\\" + kGroupName;
  // An existing folder is fine; a new user of the host may have no Programs
  // folder yet, which Windows always has.
  ForceDirectory(folder, false);
  for (const ProgramItem& item : kProgramItems)
    if (IsInstalled(item)) CreateShellLink(folder + "\\" + item.title + ".LNK", ProgramPath(item), item);
}

}  // namespace

void CreateProgramItems() {
  const plat::WindowsVersion version = plat::GetWindowsVersion();
  char text[24];
  std::snprintf(text, sizeof text, "%d.%d", version.major, version.minor);
  if (ShortString(text).starts_with("3."))
    CreateProgramManagerGroup();
  else
    CreateShortcuts();
}
