/*
 * Reads a desktop entry into a map and can start the program it names. A value is decoded in two
 * stages: ReadDesktopEntry undoes the string escapes, then ExecArguments undoes the quoting, so
 * four backslashes inside quotes in the file become two and then one. RunDesktopEntry expects a
 * map that has been through the first stage and does the second itself. Malformed input is
 * reported as a test failure, and parsing goes on.
 */
#include "tests/support/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // A backslash at the very end yields '\0', which no case matches, so it is reported too.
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

}  // namespace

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
    // Lines of other groups are checked for '=' but not stored. A key that occurs twice keeps its
    // last value.
    if (group == "[Desktop Entry]") entry[line.substr(0, equals)] = Unescaped(line.substr(equals + 1));
  }
  return entry;
}

std::vector<std::string> ExecArguments(const std::string& exec) {
  constexpr std::string_view kReserved = "\t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> arguments;
  std::string word;
  // inWord is kept apart from word so that "" in quotes still counts as an argument, though an
  // empty one. For example, "/opt/a b" in quotes followed by 50%% gives the two arguments /opt/a b
  // and 50%.
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '%') {
      // This test comes before the quoting branches, so a percent sign is treated alike inside and
      // outside quotes.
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
        if (std::string_view("\"`$\\").find(next) == std::string_view::npos)
          ADD_FAILURE() << "no quoting escape: \\" << next << " in " << exec;
        word.push_back(next);
      } else {
        word.push_back(c);
      }
    } else if (c == ' ') {
      // Several spaces in a row end one word only, since inWord is already false at the second.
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
  // No space follows the last word, so it is added here.
  if (inWord) arguments.push_back(word);
  return arguments;
}

std::string DesktopFileComplaints(const std::string& hostPath) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin";
  std::string validator;
  while (validator.empty() && !directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(0, colon)) / "desktop-file-validate";
    if (::access(candidate.c_str(), X_OK) == 0) validator = candidate.string();
    // With "/bin:/usr/bin" the colon is at 4 and five characters go, leaving "/usr/bin"; the last
    // directory has no colon, so everything goes and the loop ends.
    directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
  }
  if (validator.empty()) return "desktop-file-validate is not installed (Debian desktop-file-utils)";
  ChildProcess check(validator, {hostPath}, {.workDir = "", .mergeStderr = true});
  // The output is drained before waiting: a child blocked on a full pipe would never exit.
  std::string complaints = check.ReadAll();
  if (const int status = check.Wait(); status != 0) complaints += "exit status " + std::to_string(status);
  return complaints;
}

int RunDesktopEntry(const DesktopEntry& entry) {
  const auto exec = entry.find("Exec");
  if (exec == entry.end()) return -1;
  const std::vector<std::string> arguments = ExecArguments(exec->second);
  if (arguments.empty()) return -1;
  const auto path = entry.find("Path");
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Changing directory after the fork leaves the test's own working directory alone.
    if (path != entry.end() && ::chdir(path->second.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A child ended by a signal also gives -1, while 126 and 127 report a failed chdir or exec.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
