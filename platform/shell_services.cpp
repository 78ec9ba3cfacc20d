/*
 * Finds the desktop's folders from the XDG environment variables and user-dirs.dirs, and saves
 * program links as desktop entries. A folder lookup picks a host path by kind and then turns it
 * into a DOS path. A save goes the other way: it maps the link's DOS paths to host paths, builds
 * the whole entry in memory and writes it through a text file.
 */
#include "platform/shell_services.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls.h"
#include "platform/io_error.h"
#include "platform/text_file.h"

namespace plat {
namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "/";
}

// An unset, empty or relative value counts as none, and the folder below the home directory is
// taken instead.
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

// A folder of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), or the default.
std::string UserDir(const std::string& key, const char* fallbackBelowHome) {
  std::istringstream in(ReadHostFile(XdgDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(key + "=\"")) continue;
    // With HOME=/home/u, the line XDG_DESKTOP_DIR="$HOME/Desktop" loses 15 + 2 characters here,
    // then its closing quote, and ends as /home/u/Desktop. A value that is still not absolute is
    // passed over and the search goes on.
    std::string value = line.substr(key.size() + 2);
    if (const std::size_t end = value.rfind('"'); end != std::string::npos) value.resize(end);
    if (value.starts_with("$HOME")) value = Home() + value.substr(5);
    if (value.starts_with('/')) return value;
  }
  return Home() + "/" + fallbackBelowHome;
}

std::string HostFolderOf(std::string_view kind) {
  if (kind == "Programs") return XdgDir("XDG_DATA_HOME", ".local/share") + "/applications";
  if (kind == "Desktop") return UserDir("XDG_DESKTOP_DIR", "Desktop");
  if (kind == "Templates") return UserDir("XDG_TEMPLATES_DIR", "Templates");
  if (kind == "Startup") return XdgDir("XDG_CONFIG_HOME", ".config") + "/autostart";
  if (kind == "Fonts") return XdgDir("XDG_DATA_HOME", ".local/share") + "/fonts";
  return {};
}

// A value of a desktop entry's Exec key: quoted, with the reserved
// characters escaped, so that the desktop starts exactly this program.
std::string ExecArgument(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    // A lone percent sign would start a field code, so it is doubled: a$b 5% becomes "a\$b 5%%".
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// A plain value of a desktop entry: no line breaks.
std::string EntryValue(const ShortString& text) {
  std::string utf8 = ToUtf8(CodePage::kAnsi1252, text.view());
  // A line break inside a value would end its line and let the rest be read as another key.
  for (char& c : utf8)
    if (c == '\r' || c == '\n') c = ' ';
  return utf8;
}

// The length test keeps the start of the suffix from falling below zero; upper-casing a copy lets
// .lnk pass as well.
bool IsLinkName(const ShortString& file) {
  if (file.size() < 4) return false;
  std::string ext = file.substr(file.size() - 4).str();
  for (char& c : ext) c = static_cast<char>(UpperCase(CodePage::kAnsi1252, static_cast<std::uint8_t>(c)));
  return ext == ".LNK";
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
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
  // name. C:\MENU\Mail.LNK gives the name Mail and the file C:\MENU\Mail.desktop.
  const std::size_t nameStart = entryFile.view().find_last_of("\\/:") + 1;
  const ShortString name = entryFile.substr(nameStart);
  entryFile += ".desktop";

  std::string target, iconFile, workDir;
  // Resolved before the entry file is touched: a bad target leaves an existing link as it was.
  if (int e = Win32().HostPath(link.target, target)) return e;
  std::ostringstream entry;
  entry << "[Desktop Entry]\n";
  entry << "Type=Application\n";
  entry << "Name=" << EntryValue(name) << "\n";
  if (!link.description.empty()) entry << "Comment=" << EntryValue(link.description) << "\n";
  entry << "Exec=" << ExecArgument(target);
  if (!link.arguments.empty()) entry << " " << ExecArgument(EntryValue(link.arguments));
  entry << "\n";
  // A folder or icon that cannot be mapped only drops its key; the link is still saved.
  if (!link.workingDirectory.empty() && Win32().HostPath(link.workingDirectory, workDir) == kOk)
    entry << "Path=" << workDir << "\n";
  if (link.setIcon && Win32().HostPath(link.iconFile, iconFile) == kOk) entry << "Icon=" << iconFile << "\n";
  entry << "Terminal=false\n";

  TextFile file(Win32());
  if (int e = file.Rewrite(entryFile)) return e;
  // Rewrite returns its error, while later ones arrive as exceptions; Close is inside the try so
  // that its failure is also returned as a code.
  try {
    file.Write(entry.str());
    file.Close();
  } catch (const RuntimeIoError& error) {
    return error.code();
  }
  return kOk;
}

}  // namespace plat
