// Shell services of the Explorer shell. On Win32 they are the shell's own
// (shell_services_win32.cpp): the shell folders come from the registry key
// of the Explorer shell folders, and a shell link is a .LNK file that the
// shell's ShellLink class writes. On POSIX they stand over the host desktop
// (shell_services_posix.cpp):
//  - shell folders: "Programs" is the XDG applications folder, "Desktop" and
//    "Templates" the XDG user folders, "Startup" the XDG autostart folder,
//    "Fonts" the XDG fonts folder; kinds the host has no place for are empty;
//  - shell links are written in the host shell's own format, a freedesktop
//    desktop entry (".desktop" in place of ".LNK"), so that the installed
//    programs appear in the desktop's menus. The entry starts its program
//    with the drive map of the program that saved it, so that the program
//    sees the same drives however the desktop was started;
//  - a folder of links in "Programs" is a submenu of the desktop's
//    application menu, as the freedesktop menu format has it: a .directory
//    file in $XDG_DATA_HOME/desktop-directories names it, and a merge file
//    in $XDG_CONFIG_HOME/menus/applications-merged lists its entries in the
//    order they were first saved;
//  - a program's icon, which Windows takes from the program file, is the
//    program's pictures in ICONS beside it, laid out as an icon theme is
//    (ICONS\32X32\LAUNCH.PNG, ICONS\SCALABLE\LAUNCH.SVG for LAUNCH.EXE):
//    a link puts them into the user's icon theme
//    ($XDG_DATA_HOME/icons/hicolor/32x32/apps/qel-launch.png) and names
//    them by the theme's name, qel-launch, where desktops look for icons.
// Paths are Win32 (ANSI) DOS paths.
#pragma once

#include <string_view>

#include "platform/short_string.h"

namespace plat {

// The value of a shell folder kind ("Programs", "Desktop", ...) as the
// registry key of the shell folders gives it (on POSIX: the host's folder of
// that kind): a DOS path, or empty.
ShortString ShellFolderPath(std::string_view kind);

struct ShellLink {
  ShortString target;            // the program (DOS path)
  ShortString arguments;         // its parameters, a command line split by the Win32 rules
  ShortString workingDirectory;  // DOS path; empty: none
  ShortString description;       // shown as the entry's comment
  ShortString iconFile;          // DOS path of the icon's file, when setIcon: a picture
                                 // (.png, .svg, .xpm), or a program, whose pictures lie
                                 // in ICONS beside it (none there: no icon)
  int iconIndex = 0;
  std::string categories;        // the desktop menu's categories, "Network;Email;"
                                 // (a .LNK file has none); empty: none
  bool setIcon = false;
  int showCommand = 1;           // 1: normal window (the desktop shows every program so)
};

// Saves the link under linkFile (a DOS path ending in .LNK; on POSIX written
// as .desktop); an existing link of that name is replaced. On POSIX a link in
// a folder of "Programs" also enters that folder's submenu, which keeps the
// entries it listed before. Returns 0 or the DOS code of the failure.
int SaveShellLink(const ShortString& linkFile, const ShellLink& link);

}  // namespace plat
