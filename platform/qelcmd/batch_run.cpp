/*
 * Runs one command, or the lines of a batch file, through a recursive chain: RunWords picks the
 * command, RunProgram looks up a file, RunBatchFile reads it and hands each line to RunLine, which
 * comes back to RunWords. The depth passed down this chain grows by one per batch file. One status
 * variable is shared by reference through all levels, so the last command that sets it decides the
 * final value. The Outcome returned upward tells a calling batch file whether to go on with its
 * next line.
 */
#include "platform/qelcmd/batch_run.h"

#include <cstdio>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "platform/program_launch.h"
#include "platform/qelcmd/console.h"
#include "platform/qelcmd/del_command.h"

namespace qelcmd {
namespace {

// A batch file that calls itself would otherwise recurse until the stack
// gives out.
constexpr int kMaxNesting = 32;

Outcome RunWords(const std::vector<Word>& words, int depth, int& status);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A full buffer means there may be more, so a file of exactly 4096 bytes takes a second read,
// which gets 0 and ends the loop.
bool ReadBatchFile(const std::string& hostPath, std::string& text) {
  ShortString path;
  plat::DosFile file;
  if (!plat::Dos().DosPathOfHost(hostPath, path) ||
      plat::Dos().Open(path, plat::OpenMode(plat::Access::kRead, plat::Sharing::kDenyNone), file) != plat::kOk)
    return false;
  char buffer[4096];
  std::size_t got = 0;
  do {
    if (file.Read(buffer, sizeof buffer, got) != plat::kOk) return false;
    text.append(buffer, got);
  } while (got == sizeof buffer);
  return true;
}

// ECHO prints what follows it after one separator; substitution there only
// fills in text that is printed.
void Echo(std::string_view rest, const BatchArguments& arguments) {
  // Only one separator goes, so further blanks are printed: "ECHO   hi" with three blanks prints
  // two blanks and "hi".
  if (!rest.empty()) rest.remove_prefix(1);
  std::string_view state = TrimLeft(rest);
  while (!state.empty() && IsBlank(state.back())) state.remove_suffix(1);
  const std::string word = UpperOem(state);
  // Tested before substitution: a %1 that stands for ON is printed, not taken as a switch.
  if (word.empty() || word == "ON" || word == "OFF") return;
  bool missing = false;
  std::printf("%s\n", Substitute(rest, arguments, missing).host.c_str());
  // Flushed so that the text comes out before the output of a program started by a later line.
  std::fflush(stdout);
}

Outcome RunLine(std::string_view line, const BatchArguments& arguments, int depth, int& status) {
  line = TrimLeft(line);
  if (!line.empty() && line.front() == '@') line = TrimLeft(line.substr(1));
  if (line.empty() || line.front() == ':') return Outcome::kRan;
  std::size_t verbEnd = 0;
  while (verbEnd < line.size() && !IsBlank(line[verbEnd])) ++verbEnd;
  const std::string verb = UpperOem(line.substr(0, verbEnd));
  if (verb == "REM") return Outcome::kRan;
  if (verb == "ECHO") {
    // Echo gets the raw line, since splitting it into words would lose its quotes and runs of
    // blanks.
    Echo(line.substr(verbEnd), arguments);
    return Outcome::kRan;
  }
  std::vector<Word> words;
  // Splitting comes before substitution, so an argument that holds blanks stays one word.
  for (const std::string& token : plat::SplitCommandLine(line)) {
    bool missing = false;
    Word word = Substitute(token, arguments, missing);
    // A word that stood only for an argument not given is no word at all.
    if (!(missing && word.dos.empty())) words.push_back(std::move(word));
  }
  return words.empty() ? Outcome::kRan : RunWords(words, depth, status);
}

// The arguments include the batch file's own name as %0, so they are never empty here.
Outcome RunBatchFile(const std::string& hostPath, const BatchArguments& arguments, int depth, int& status) {
  if (depth >= kMaxNesting) {
    Complain("Batch files nested too deeply - " + arguments.front().dos);
    return Outcome::kRan;
  }
  std::string text;
  if (!ReadBatchFile(hostPath, text)) {
    Complain("Batch file missing - " + arguments.front().dos);
    return Outcome::kNotFound;
  }
  // DOS editors end a text file with Ctrl-Z; nothing after it is text.
  std::string_view rest = std::string_view(text).substr(0, text.find('\x1A'));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // kTookOver ends this file too. RunProgram turns the kRan returned below into kTookOver again,
    // so the whole chain of callers ends, up to the nearest CALL.
    if (RunLine(line, arguments, depth + 1, status) == Outcome::kTookOver) break;
  }
  return Outcome::kRan;
}

// A batch file, or a program run and waited for (a Windows program through Wine).
Outcome RunProgram(const std::vector<Word>& words, int depth, int& status) {
  std::string hostPath;
  if (plat::ResolveProgram(plat::Dos(), words.front().dos, ShortString(), hostPath) != plat::kOk) {
    Complain("Bad command or file name - " + words.front().dos);
    return Outcome::kNotFound;
  }
  if (plat::IsBatchName(hostPath)) {
    const Outcome outcome = RunBatchFile(hostPath, words, depth, status);
    return outcome == Outcome::kRan ? Outcome::kTookOver : outcome;
  }
  std::vector<std::string> arguments;
  // The lookup uses the DOS spelling, the started program gets the host spelling.
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].host);
  int exitCode = 0;
  if (int e = plat::LaunchProgram(hostPath, arguments, std::string(), true, &exitCode)) {
    Complain(DosMessage(e) + " - " + words.front().dos);
    return Outcome::kNotFound;
  }
  // Reached only when the program was started; after a failed start status keeps the value of the
  // command before.
  status = exitCode;
  return Outcome::kRan;
}

Outcome RunWords(const std::vector<Word>& words, int depth, int& status) {
  const std::string verb = UpperOem(words.front().dos);
  const std::vector<Word> rest(words.begin() + 1, words.end());
  if (verb == "DEL" || verb == "ERASE") {
    status = DeleteFiles(rest);
    return Outcome::kRan;
  }
  if (verb == "CALL") {
    if (rest.empty()) return Outcome::kRan;
    const Outcome outcome = RunProgram(rest, depth, status);
    // This is what lets the calling file go on after CALL.
    return outcome == Outcome::kTookOver ? Outcome::kRan : outcome;
  }
  return RunProgram(words, depth, status);
}

}  // namespace

// The words must not be empty, as RunWords reads the first one unchecked.
Outcome RunCommand(const std::vector<Word>& words, int& status) { return RunWords(words, 0, status); }

}  // namespace qelcmd
