// The Win32 command-line rules, the way the Microsoft C run time splits a
// command line into argv. They apply to every word alike, the first one too:
// the run time's special reading of argv[0] (backslashes always literal) is
// left out, because here the first word is both a program name and, on a
// batch line or after /C, an ordinary argument, and because BuildCommandLine
// must give back exactly what it was given.
#include <cstddef>

#include "platform/process.h"

namespace plat {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  while (true) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    if (i == n) return words;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || !IsSeparator(commandLine[i]))) {
      std::size_t backslashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word.push_back('"');
        } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          // Inside quotes, "" is one literal quote and the quotes go on.
          word.push_back('"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        word.append(backslashes, '\\');
        if (backslashes == 0) word.push_back(commandLine[i++]);
      }
    }
    words.push_back(std::move(word));
  }
}

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled and the
    // quote is escaped.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  // The closing quote follows: the trailing backslashes must be doubled.
  quoted.append(2 * backslashes, '\\');
  quoted.push_back('"');
  return quoted;
}

std::string BuildCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line.push_back(' ');
    line += QuoteArgument(argument);
  }
  return line;
}

}  // namespace plat
