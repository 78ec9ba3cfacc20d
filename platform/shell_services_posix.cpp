#include "platform/shell_services.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/drive_map.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/text_file.h"

namespace plat {
namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "/";
}

std::string XdgDir(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return Home() + "/" + fallbackBelowHome;
}

// The whole of a small host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath) {
  std::string text;
  const int fd = Host().open(hostPath.c_str(), O_RDONLY, 0);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = Host().read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  Host().close(fd);
  return text;
}

// The host path with every link and "." or ".." resolved; empty when it is not there.
std::string RealHostPath(const std::string& hostPath) {
  char resolved[PATH_MAX];
  return Host().realpath(hostPath.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string DataHome() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

// A folder of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), or the default.
std::string UserDir(const std::string& key, const char* fallbackBelowHome) {
  std::istringstream in(ReadHostFile(ConfigHome() + "/user-dirs.dirs"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(key + "=\"")) continue;
    std::string value = line.substr(key.size() + 2);
    if (const std::size_t end = value.rfind('"'); end != std::string::npos) value.resize(end);
    if (value.starts_with("$HOME")) value = Home() + value.substr(5);
    if (value.starts_with('/')) return value;
  }
  return Home() + "/" + fallbackBelowHome;
}

std::string HostFolderOf(std::string_view kind) {
  if (kind == "Programs") return DataHome() + "/applications";
  if (kind == "Desktop") return UserDir("XDG_DESKTOP_DIR", "Desktop");
  if (kind == "Templates") return UserDir("XDG_TEMPLATES_DIR", "Templates");
  if (kind == "Startup") return ConfigHome() + "/autostart";
  if (kind == "Fonts") return DataHome() + "/fonts";
  return {};
}

std::string Utf8(std::string_view ansi) { return ToUtf8(CodePage::kAnsi1252, ansi); }

// A value of the desktop entry format's string type. Readers undo these
// escapes first, before anything else looks at the value.
std::string EntryString(std::string_view utf8) {
  std::string escaped;
  for (char c : utf8) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped.push_back(c);
    }
  }
  // Blanks around a value are dropped by readers; a leading one is kept so.
  if (escaped.starts_with(' ')) escaped.replace(0, 1, "\\s");
  return escaped;
}

// One argument of an Exec line, before the string escapes: quoted when it
// holds a character the format reserves, '"', '`', '$' and '\' escaped
// inside the quotes, and '%' doubled everywhere, since a lone one starts a
// field code that the desktop would replace.
std::string ExecWord(std::string_view utf8) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string word;
  for (char c : utf8) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') word.push_back('\\');
    word.push_back(c);
    if (c == '%') word.push_back('%');
  }
  if (!utf8.empty() && utf8.find_first_of(kReserved) == std::string_view::npos) return word;
  return "\"" + word + "\"";
}

// The drive map of this program as QEL_DRIVES would give it, every root
// absolute, so that a program started elsewhere sees the same drives.
std::string DriveMapOfThisProgram() {
  std::string map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const Drive* drive = FindDrive(letter);
    if (drive == nullptr) continue;
    std::string flags;
    if (drive->readOnly) flags += ",ro";
    if (drive->notReady) flags += ",notready";
    if (drive->casePolicy == CasePolicy::kUpper) flags += ",upper";
    // A root that holds ":" needs a flag after it, or its own tail could be
    // read as the flags.
    if (flags.empty() && drive->hostRoot.find(':') != std::string::npos) flags = ",mixed";
    if (!map.empty()) map += ';';
    map += std::string(1, letter) + "=" + drive->hostRoot;
    if (!flags.empty()) map.append(":").append(flags, 1);
  }
  return map;
}

bool IsLinkName(const ShortString& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4).str();
  for (char& c : ext) c = static_cast<char>(UpperCase(CodePage::kAnsi1252, static_cast<std::uint8_t>(c)));
  return ext == ".LNK";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The desktop shows pictures only.
bool IsPicture(const std::filesystem::path& hostPath) {
  const std::string ext = Lower(hostPath.extension().string());
  return ext == ".png" || ext == ".svg" || ext == ".xpm";
}

// A directory of an icon theme for pictures of one size ("32x32") or of any ("scalable").
bool IsThemeSizeDirectory(const std::string& name) {
  if (name == "scalable") return true;
  const std::size_t x = name.find('x');
  return x != std::string::npos && x > 0 && name.substr(0, x) == name.substr(x + 1) &&
         name.find_first_not_of("0123456789x") == std::string::npos;
}

// The DOS name of a host path; false when no drive holds it, or when it is
// too long to be named whole.
bool DosNameOf(const std::string& host, ShortString& dos) {
  return Win32().DosPathOfHost(host, dos) && dos.size() < ShortString::kMaxLength;
}

int MakeHostDirectories(const std::filesystem::path& host) {
  ShortString dos;
  if (!DosNameOf(host.string(), dos)) return kPathNotFound;
  if (Win32().Exists(dos)) return kOk;
  if (host.has_parent_path() && host.parent_path() != host)
    if (int e = MakeHostDirectories(host.parent_path())) return e;
  return Win32().MakeDirectory(dos);
}

// Writes a whole host file under a temporary name and puts it in place in
// one step, so that a desktop watching the folder never reads half of it.
int WriteWholeFile(const std::filesystem::path& host, const std::string& content) {
  if (int e = MakeHostDirectories(host.parent_path())) return e;
  ShortString dos, temporary;
  if (!DosNameOf(host.string(), dos) || !DosNameOf(host.string() + ".$$$", temporary)) return kPathNotFound;
  TextFile file(Win32());
  if (int e = file.Rewrite(temporary)) return e;
  try {
    file.Write(content);
    file.Close();
  } catch (const RuntimeIoError& error) {
    Win32().Delete(temporary);
    return error.code();
  }
  const int replaced = Win32().Replace(temporary, dos);
  if (replaced != kOk) Win32().Delete(temporary);
  return replaced;
}

std::string Xml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped.push_back(c);
    }
  }
  return escaped;
}

std::string FromXml(std::string text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  for (const auto& [entity, c] : kEntities)
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, entity.size(), 1, c);
  return text;
}

// The desktop entries a merge file of ours lists, in its order.
std::vector<std::string> ListedEntries(const std::string& mergeFile) {
  std::vector<std::string> ids;
  constexpr std::string_view kOpen = "<Filename>", kClose = "</Filename>";
  for (std::size_t at = mergeFile.find(kOpen); at != std::string::npos; at = mergeFile.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t end = mergeFile.find(kClose, at);
    if (end == std::string::npos) break;
    std::string id = FromXml(mergeFile.substr(at, end - at));
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  return ids;
}

std::string MergeFile(const std::string& menu, const std::vector<std::string>& ids) {
  // The same list includes the entries and, in the layout, keeps their order.
  std::string listed;
  for (const std::string& id : ids) listed += "      <Filename>" + Xml(id) + "</Filename>\n";
  return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
         "<Menu>\n"
         "  <Name>Applications</Name>\n"
         "  <Menu>\n"
         "    <Name>" + Xml(menu) + "</Name>\n"
         "    <Directory>" + Xml(menu) + ".directory</Directory>\n"
         "    <Include>\n" + listed + "    </Include>\n"
         "    <Layout>\n" + listed + "      <Merge type=\"all\"/>\n    </Layout>\n"
         "  </Menu>\n"
         "</Menu>\n";
}

// Puts the pictures of a program (a DOS path) from ICONS beside it into the
// user's icon theme; the theme's name of the icon, or empty when the
// program has no pictures or none could be put there.
std::string InstallProgramIcon(const ShortString& program) {
  namespace fs = std::filesystem;
  const std::size_t slash = program.view().find_last_of("\\:");
  std::string icons;
  if (slash == std::string_view::npos || Win32().HostPath(program.substr(0, slash) + "\\ICONS", icons) != kOk) return {};
  const std::string stem = Lower(fs::path(Utf8(program.substr(slash + 1).view())).stem().string());
  const std::string name = "qel-" + stem;
  std::error_code error;
  bool installed = false;
  for (const fs::directory_entry& size : fs::directory_iterator(icons, error)) {
    const std::string theme = Lower(size.path().filename().string());
    if (!size.is_directory(error) || !IsThemeSizeDirectory(theme)) continue;
    for (const fs::directory_entry& picture : fs::directory_iterator(size.path(), error)) {
      if (Lower(picture.path().stem().string()) != stem || !IsPicture(picture.path())) continue;
      const fs::path target = fs::path(DataHome()) / "icons" / "hicolor" / theme / "apps" /
                              (name + Lower(picture.path().extension().string()));
      if (WriteWholeFile(target, ReadHostFile(picture.path().string())) == kOk) installed = true;
    }
  }
  return installed ? name : std::string();
}

// The Icon value of a link: a picture by its path, a program by the theme's name of its pictures.
std::string IconOf(const ShellLink& link) {
  std::string host;
  if (!link.setIcon || Win32().HostPath(link.iconFile, host) != kOk) return {};
  if (IsPicture(host)) return host;
  return InstallProgramIcon(link.iconFile);
}

// Enters the entry file into the submenu of its folder when that folder
// lies directly in "Programs"; other places have no submenu.
int EnterIntoSubmenu(const std::filesystem::path& entryFile) {
  namespace fs = std::filesystem;
  const std::string folderPath = RealHostPath(entryFile.parent_path().string());
  const std::string programs = RealHostPath(HostFolderOf("Programs"));
  if (folderPath.empty() || programs.empty() || fs::path(folderPath).parent_path() != fs::path(programs)) return kOk;
  const fs::path folder(folderPath);
  // The desktop names an entry by its path below "Programs", "/" as "-".
  const std::string menu = folder.filename().string();
  const std::string id = menu + "-" + entryFile.filename().string();
  // A .directory file that is there already may have been dressed up by the site.
  const fs::path directoryFile = fs::path(DataHome()) / "desktop-directories" / (menu + ".directory");
  struct stat st {};
  if (Host().stat(directoryFile.c_str(), &st) != 0)
    if (int e = WriteWholeFile(directoryFile, "[Desktop Entry]\nType=Directory\nName=" + EntryString(menu) + "\n"))
      return e;
  const fs::path mergeFile = fs::path(ConfigHome()) / "menus" / "applications-merged" / (menu + ".menu");
  std::vector<std::string> ids = ListedEntries(ReadHostFile(mergeFile.string()));
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return WriteWholeFile(mergeFile, MergeFile(menu, ids));
}

}  // namespace

ShortString ShellFolderPath(std::string_view kind) {
  const std::string host = HostFolderOf(kind);
  ShortString path;
  if (host.empty() || !Win32().DosPathOfHost(host, path)) return {};
  return path;
}

int SaveShellLink(const ShortString& linkFile, const ShellLink& link) {
  ShortString entryFile = linkFile;
  if (IsLinkName(entryFile)) entryFile.truncate(entryFile.size() - 4);
  const ShortString name = entryFile.substr(entryFile.view().find_last_of("\\/:") + 1);
  entryFile += ".desktop";
  std::string hostEntryFile, target, workDir;
  if (int e = Win32().HostPath(entryFile, hostEntryFile)) return e;
  if (int e = Win32().HostPath(link.target, target)) return e;

  // Built by appending: GCC 12 at -O3 takes "literal" + a temporary string
  // for an overlapping copy and warns.
  std::string exec = "env ";
  exec.append(ExecWord(std::string("QEL_DRIVES=").append(DriveMapOfThisProgram()))).append(" ").append(ExecWord(target));
  for (const std::string& argument : SplitCommandLine(link.arguments.view()))
    exec.append(" ").append(ExecWord(Utf8(argument)));
  std::string entry = "[Desktop Entry]\nType=Application\n";
  const auto key = [&entry](std::string_view keyName, const std::string& value) {
    entry.append(keyName).append("=").append(EntryString(value)).append("\n");
  };
  key("Name", Utf8(name));
  if (!link.description.empty()) key("Comment", Utf8(link.description));
  key("Exec", exec);
  if (!link.workingDirectory.empty() && Win32().HostPath(link.workingDirectory, workDir) == kOk) key("Path", workDir);
  if (const std::string icon = IconOf(link); !icon.empty()) key("Icon", icon);
  if (!link.categories.empty()) key("Categories", link.categories);
  entry += "Terminal=false\n";
  if (int e = WriteWholeFile(hostEntryFile, entry)) return e;
  return EnterIntoSubmenu(hostEntryFile);
}

}  // namespace plat
