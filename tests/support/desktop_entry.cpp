/*
 * Reads desktop entries and icon themes by the rules a desktop follows, and starts programs from
 * them. An entry passes through two layers of escapes: ReadDesktopEntry undoes those of the string
 * format, and ExecArguments then undoes the quoting of the Exec value, so it must be given a value
 * that has been through the first. Malformed input is recorded as a non-fatal test failure and
 * parsing goes on. Icon lookup is separate: it reads the theme's index for directories and sizes,
 * then probes the base directories for files.
 */
#include "tests/support/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tests/support/child_process.h"

namespace testing_support {
namespace {

std::string Unescaped(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text.push_back(value[i]);
      continue;
    }
    // Taking the second character here keeps it from starting an escape of its own: two
    // backslashes and an n become one backslash and an n, not a line feed. A backslash at the very
    // end yields the null character and so lands in the default case.
    const char next = i + 1 < value.size() ? value[++i] : '\0';
    switch (next) {
      case 's': text.push_back(' '); break;
      case 'n': text.push_back('\n'); break;
      case 't': text.push_back('\t'); break;
      case 'r': text.push_back('\r'); break;
      case '\\': text.push_back('\\'); break;
      default: ADD_FAILURE() << "no string escape: \\" << next << " in " << value;
    }
  }
  return text;
}

// The order is the order of precedence: the user's directory, then the system's, then the pixmaps.
// A variable that is set but empty counts as unset.
std::vector<std::string> IconBaseDirectories() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  dirs.push_back((dataHome != nullptr && *dataHome ? std::string(dataHome)
                                                  : std::string(home != nullptr ? home : "/") + "/.local/share") +
                 "/icons");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs != nullptr && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  // Empty elements, as in a::b or after a last colon, are skipped. Since start moves to end + 1,
  // it passes the list's size after the last element and the loop ends.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) dirs.push_back(list.substr(start, end - start) + "/icons");
    start = end + 1;
  }
  dirs.push_back("/usr/share/pixmaps");
  return dirs;
}

std::string ThemeIndex() {
  for (const std::string& base : IconBaseDirectories())
    if (std::filesystem::is_regular_file(base + "/hicolor/index.theme")) return base + "/hicolor/index.theme";
  return {};
}

// A directory of the theme with what its group in index.theme says.
struct ThemeDirectory {
  std::string name;
  // These values stand for keys that the directory's group leaves out.
  int size = 0, minSize = 0, maxSize = 0, threshold = 2, scale = 1;
  std::string type = "Threshold";
  // With size 48 and threshold 2, the wanted sizes 46 to 50 match. Any type other than Fixed and
  // Scalable is handled as Threshold.
  bool Matches(int wanted) const {
    if (type == "Fixed") return size == wanted;
    if (type == "Scalable") return minSize <= wanted && wanted <= maxSize;
    return size - threshold <= wanted && wanted <= size + threshold;
  }
  // Measured from the nearest edge of the accepted range, and 0 inside it: for size 48 and
  // threshold 2, a wanted 40 is 6 away and a wanted 64 is 14 away.
  int Distance(int wanted) const {
    if (type == "Fixed") return std::abs(size - wanted);
    if (type == "Scalable") return wanted < minSize ? minSize - wanted : wanted > maxSize ? wanted - maxSize : 0;
    return wanted < size - threshold ? size - threshold - wanted : wanted > size + threshold ? wanted - size - threshold : 0;
  }
};

// Only groups named in the Directories key become entries, so that key has to come before them in
// the file. The result follows the order of the groups, not that of the list.
std::vector<ThemeDirectory> ThemeDirectories(const std::string& index) {
  std::ifstream in(index);
  std::vector<ThemeDirectory> dirs;
  std::vector<std::string> listed;
  ThemeDirectory* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) {
      const std::string group = line.substr(1, line.find(']') - 1);
      current = nullptr;
      if (std::find(listed.begin(), listed.end(), group) != listed.end()) {
        dirs.push_back({.name = group});
        // Points into the vector, which a later push_back may move; it is set anew after each one,
        // so the old address is not used again.
        current = &dirs.back();
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (current == nullptr) {
      if (key == "Directories")
        for (std::size_t start = 0; start <= value.size();) {
          const std::size_t end = std::min(value.find(',', start), value.size());
          if (end > start) listed.push_back(value.substr(start, end - start));
          start = end + 1;
        }
      continue;
    }
    const auto number = [&value] { return std::atoi(value.c_str()); };
    // Size also sets both bounds, for groups that name none; a later MinSize or MaxSize replaces
    // its own: Size=48 followed by MinSize=16 gives 16 to 48.
    if (key == "Size") current->size = current->minSize = current->maxSize = number();
    if (key == "MinSize") current->minSize = number();
    if (key == "MaxSize") current->maxSize = number();
    if (key == "Threshold") current->threshold = number();
    if (key == "Scale") current->scale = number();
    if (key == "Type") current->type = value;
  }
  return dirs;
}

}  // namespace

bool IconThemeInstalled() { return !ThemeIndex().empty(); }

std::string LookUpIcon(const std::string& icon, int size) {
  namespace fs = std::filesystem;
  if (icon.starts_with('/')) return fs::is_regular_file(icon) ? icon : std::string();
  const std::vector<std::string> bases = IconBaseDirectories();
  // The base directory outranks the file type: an .svg in the first base is taken before a .png in
  // the second.
  const auto find = [&](const std::string& dir) -> std::string {
    for (const std::string& base : bases)
      for (const char* ext : {".png", ".svg", ".xpm"}) {
        const std::string file = base + "/hicolor/" + dir + "/" + icon + ext;
        if (fs::is_regular_file(file)) return file;
      }
    return {};
  };
  const std::string index = ThemeIndex();
  if (!index.empty()) {
    std::vector<ThemeDirectory> dirs = ThemeDirectories(index);
    // The size asked for is meant at scale 1, so directories for other scales are left out.
    std::erase_if(dirs, [](const ThemeDirectory& dir) { return dir.scale != 1; });
    for (const ThemeDirectory& dir : dirs)
      if (dir.Matches(size))
        if (std::string file = find(dir.name); !file.empty()) return file;
    // A stable sort keeps the index order among equally distant directories. Those that matched
    // are still in the list, but they were already found not to hold the icon.
    std::stable_sort(dirs.begin(), dirs.end(),
                     [size](const ThemeDirectory& a, const ThemeDirectory& b) { return a.Distance(size) < b.Distance(size); });
    for (const ThemeDirectory& dir : dirs)
      if (std::string file = find(dir.name); !file.empty()) return file;
  }
  // Files directly in the pixmaps directory belong to no theme or size, and find looks only below
  // hicolor; this also serves when no theme index is installed.
  for (const char* ext : {".png", ".svg", ".xpm"})
    if (fs::is_regular_file("/usr/share/pixmaps/" + icon + ext)) return "/usr/share/pixmaps/" + icon + ext;
  return {};
}

DesktopEntry ReadDesktopEntry(const std::string& hostPath) {
  std::ifstream in(hostPath);
  EXPECT_TRUE(in) << hostPath;
  DesktopEntry entry;
  std::string group;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      group = line;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << "no key line: " << line << " in " << hostPath;
      continue;
    }
    // Other groups are checked for key lines but not kept. The split is at the first equals sign,
    // so a value may contain more of them; a repeated key keeps its last value.
    if (group == "[Desktop Entry]") entry[line.substr(0, equals)] = Unescaped(line.substr(equals + 1));
  }
  return entry;
}

std::vector<std::string> ExecArguments(const std::string& exec) {
  constexpr std::string_view kReserved = "\t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> arguments;
  std::string word;
  // inWord is kept apart from the word's text so that "" gives an empty argument, while a run of
  // spaces gives none.
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Tested before the quoting, so %% becomes a single % inside quotes as well as outside.
    if (c == '%') {
      if (i + 1 < exec.size() && exec[i + 1] == '%') {
        word.push_back('%');
        ++i;
      } else {
        ADD_FAILURE() << "a field code in " << exec;
      }
      inWord = true;
    } else if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        const char next = i + 1 < exec.size() ? exec[++i] : '\0';
        // Inside quotes a backslash may precede only a double quote, a backquote, a dollar sign or
        // another backslash. Four backslashes in the file are two here and one in the argument.
        if (std::string_view("\"`$\\").find(next) == std::string_view::npos)
          ADD_FAILURE() << "no quoting escape: \\" << next << " in " << exec;
        word.push_back(next);
      } else {
        word.push_back(c);
      }
    } else if (c == ' ') {
      if (inWord) arguments.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"') {
      quoted = inWord = true;
    } else {
      if (kReserved.find(c) != std::string_view::npos) ADD_FAILURE() << "unquoted " << c << " in " << exec;
      word.push_back(c);
      inWord = true;
    }
  }
  EXPECT_FALSE(quoted) << "an open quote in " << exec;
  if (inWord) arguments.push_back(word);
  return arguments;
}

std::string DesktopFileComplaints(const std::string& hostPath) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin";
  std::string validator;
  // The full path is needed because ChildProcess starts programs with execv, which does not search
  // PATH. A missing validator gives a message instead of "", so it cannot pass for a file without
  // complaints.
  while (validator.empty() && !directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(0, colon)) / "desktop-file-validate";
    if (::access(candidate.c_str(), X_OK) == 0) validator = candidate.string();
    directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
  }
  if (validator.empty()) return "desktop-file-validate is not installed (Debian desktop-file-utils)";
  ChildProcess check(validator, {hostPath}, {.workDir = "", .mergeStderr = true});
  // Read to the end before Wait, so that a long report cannot fill the pipe and block the
  // validator.
  std::string complaints = check.ReadAll();
  if (const int status = check.Wait(); status != 0) complaints += "exit status " + std::to_string(status);
  return complaints;
}

int RunDesktopEntry(const DesktopEntry& entry) {
  const auto exec = entry.find("Exec");
  if (exec == entry.end()) return -1;
  // Split before the fork, so that failures are recorded in the test process and not lost in the
  // child.
  const std::vector<std::string> arguments = ExecArguments(exec->second);
  if (arguments.empty()) return -1;
  const auto path = entry.find("Path");
  const pid_t pid = ::fork();
  if (pid == 0) {
    // An entry without Path starts in the test's own directory. A directory that cannot be entered
    // gives 126, a program that cannot be started 127.
    if (path != entry.end() && ::chdir(path->second.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A program ended by a signal gives -1 here, unlike ChildProcess::Wait, which adds 128 to the
  // signal number.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
