// Desktop entry files as a desktop reads them, for the tests of the menu
// entries: the keys of the [Desktop Entry] group with the string escapes
// undone, the Exec key split into the program's arguments by the quoting
// rules of the desktop entry format (never by a shell), and the program
// started from it in the entry's working directory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

using DesktopEntry = std::map<std::string, std::string>;

// The keys of the file's [Desktop Entry] group; a malformed line or escape
// is a test failure.
DesktopEntry ReadDesktopEntry(const std::string& hostPath);

// The arguments of an Exec value whose string escapes are undone; a word
// the format does not allow (a reserved character outside quotes, an escape
// it does not know, a field code) is a test failure.
std::vector<std::string> ExecArguments(const std::string& exec);

// What desktop-file-validate (Debian desktop-file-utils) says of the file:
// "" when it finds nothing to say.
std::string DesktopFileComplaints(const std::string& hostPath);

// The file of an entry's Icon value as a desktop's menu finds it in the
// icon themes: an absolute path as it stands; a name
// in the theme hicolor (its index.theme from the first base directory that
// has one), in the base directories $XDG_DATA_HOME/icons, each of
// $XDG_DATA_DIRS/icons and /usr/share/pixmaps, a directory of the size
// asked for first, then the closest; "" when none holds it.
std::string LookUpIcon(const std::string& icon, int size);
// Whether the theme hicolor is installed, without which a name cannot be found.
bool IconThemeInstalled();

// Starts the entry's Exec in its Path directory, the program looked for on
// PATH as a desktop does, and waits; the exit status, or -1.
int RunDesktopEntry(const DesktopEntry& entry);

}  // namespace testing_support
