// Shell services of the Explorer shell over the host desktop:
//  - shell folders: "Programs" is the XDG applications folder, "Desktop" and
//    "Templates" the XDG user folders, "Startup" the XDG autostart folder,
//    "Fonts" the XDG fonts folder; kinds the host has no place for are empty;
//  - shell links are written in the host shell's own format, a freedesktop
//    desktop entry (".desktop" in place of ".LNK"), so that the installed
//    programs appear in the desktop's menus.
// Paths are Win32 (ANSI) DOS paths.
#pragma once

#include <string_view>

#include "platform/short_string.h"

namespace plat {

// The value of a shell folder kind ("Programs", "Desktop", ...) as the
// registry key of the shell folders gives it: a DOS path, or empty.
ShortString ShellFolderPath(std::string_view kind);

struct ShellLink {
  ShortString target;            // the program (DOS path)
  ShortString arguments;         // its parameters
  ShortString workingDirectory;  // DOS path; empty: none
  ShortString description;       // shown as the entry's comment
  ShortString iconFile;          // DOS path of the icon's file, when setIcon
  int iconIndex = 0;
  bool setIcon = false;
  int showCommand = 1;           // 1: normal window (the desktop shows every program so)
};

// Saves the link under linkFile (a DOS path ending in .LNK, written as
// .desktop). Returns 0 or the DOS code of the failure.
int SaveShellLink(const ShortString& linkFile, const ShellLink& link);

}  // namespace plat
