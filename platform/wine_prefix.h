// The Wine prefix of a drive map: Wine's own Windows tree and registry, with
// the drive letters of the map, so that a Windows program started through
// Wine sees the drives, directories and files that the layer's programs see.
//
// One prefix per drive map, in $XDG_DATA_HOME/qel/wine/KEY, KEY a hash of the
// map as Wine sees it (the letter and host directory of each drive that is
// ready); every program started with one map meets the others in one Wine
// server, which keeps their share modes. The file DRIVES in the prefix names
// the map.
//
// Made on first use: wineboot in KEY.new, under the lock KEY.lock, its server
// ended so that the registry is on disk, then renamed to KEY, so that a
// prefix under its own name is complete and two programs started at once
// make it once. Whoever waits for it waits through the message pump.
//
// At every start the prefix follows the map: dosdevices/x: links to the host
// directory of drive X, a letter the map does not have (or whose drive is not
// ready) has none, and c: is Wine's own drive_c only when the map has no C:.
// Wine needs its Windows tree on C:, so an entry of the prefix's drive_c that
// the map's C: directory lacks (users, Program Files, ProgramData) is linked
// there, and so is each entry of Wine's windows directory that C:\WINDOWS
// lacks (system32, Fonts, win.ini, ...); nothing the directory has of its own
// is touched, and a link that leads nowhere is made anew.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The programs of the Wine in use.
struct WineTools {
  std::string loader;  // host path of wine
  std::string server;  // host path of its wineserver
};

// The Wine of QEL_WINE (a host path, or a name looked for on PATH) and the
// wineserver beside it or on PATH; false when either is missing.
bool FindWine(WineTools& tools);

// What the environment of a Wine process of the prefix changes: WINEPREFIX;
// a UTF-8 character type when the host's locale has none, since host names
// are UTF-8; and, unless the caller set them, no Wine debug output and no
// menu entries of Wine's own on the user's desktop.
std::vector<std::string> WineEnvironment(const std::string& prefix);

// Makes the prefix of the current drive map ready for a start (above).
// Returns 0 and its host path, or a DOS code: 5 when it cannot be made or
// Wine's Windows tree cannot be reached through C:.
int PrepareWinePrefix(const WineTools& tools, std::string& prefix);

}  // namespace plat
