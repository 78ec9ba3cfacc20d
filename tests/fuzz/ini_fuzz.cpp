// Fuzz target of the INI engine: random bytes as the INI file (lines ended
// by CR LF, LF, a lone CR or nothing, NUL bytes, very long lines), random
// section, key and value, and one of the seven operations on the file.
// Besides what the sanitizers catch, it checks the promise of every
// operation: it never loses a line that it does not own.
//   - The read-only operations leave the file as it was, byte for byte.
//   - DeleteIniKey only drops lines, and never a header or a line that does
//     not begin with the key.
//   - DeleteIniSection only drops lines, and never an empty line or a header
//     that does not begin with the section's name (but for an empty name the
//     first line, which stands for the header).
//   - AppendIniKey only adds lines, when the section is there.
//   - WriteIniString (and AppendIniKey appending the section) keeps, in
//     order, every line that is not empty, not equal to the line before it
//     (those merge) and not a line of the key (that one it sets).
// Every rewrite leaves a text of CR LF lines and no temporary file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/canonical.h"
#include "common/gemevar.h"
#include "common/ini_file.h"
#include "common/ini_lines.h"
#include "platform/name_lookup.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scripted_ui.h"

namespace {

using Lines = std::vector<std::string>;

struct Harness {
  testing_support::DosTree tree;
  testing_support::ScriptedMessageBoxes boxes;
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

// The lines as the run-time text files read them.
Lines SplitLines(std::string_view bytes) {
  Lines lines;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(i));
      break;
    }
    lines.emplace_back(bytes.substr(i, end - i));
    i = end + 1;
    if (bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return lines;
}

ShortString Canonical(const std::string& line) { return Normalized(ShortString(line)); }

bool IsSubsequence(const Lines& part, const Lines& whole) {
  std::size_t at = 0;
  for (const std::string& line : whole)
    if (at < part.size() && part[at] == line) ++at;
  return at == part.size();
}

template <typename Keep>
Lines LinesWhere(const Lines& lines, Keep keep) {
  Lines kept;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (keep(i)) kept.push_back(lines[i]);
  return kept;
}

void Require(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "INI engine property broken: %s\n", property);
  std::abort();
}

// WriteIniString's promise: see the head of the file.
void RequireSetKeyKeeps(const Lines& before, const Lines& after, const ShortString& key) {
  const ShortString canonicalKey = Normalized(key);
  const Lines kept = LinesWhere(before, [&](std::size_t i) {
    const ShortString line = Canonical(before[i]);
    return !line.empty() && (i == 0 || line != Canonical(before[i - 1])) && KeyOf(line) != canonicalKey;
  });
  Require(IsSubsequence(kept, after), "WriteIniString keeps the lines it does not own");
}

enum Operation { kRead, kWrite, kAppend, kDeleteKey, kDeleteSection, kFindKey, kCount, kOperations };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory is quicker than a disk for the many small rewrites.
  if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
  // The tree clears the layer's name cache when it ends, at the exit: the
  // cache, made first, is then still there.
  plat::ResetNameCache();
  TheHarness();
  InstallDir = "C:";
  IniName = "FUZZ.INI";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& harness = TheHarness();
  FuzzedDataProvider input(data, size);
  const auto operation = static_cast<Operation>(input.ConsumeIntegralInRange<int>(0, kOperations - 1));
  const ShortString section = input.ConsumeRandomLengthString(300);
  const ShortString key = input.ConsumeRandomLengthString(300);
  const ShortString value = input.ConsumeRandomLengthString(300);
  const std::string before = input.ConsumeRemainingBytesAsString();
  harness.tree.Write("FUZZ.INI", before);
  const ShortString file = "C:\\FUZZ.INI";

  ShortString result;
  switch (operation) {
    case kRead: ReadIniString(section, key, file, result); break;
    case kWrite: WriteIniString(section, key, value, file); break;
    case kAppend: AppendIniKey(section, key, value, file); break;
    case kDeleteKey: DeleteIniKey(section, key, file); break;
    case kDeleteSection: DeleteIniSection(section, file); break;
    case kFindKey: result = FindKeySection(key, file); break;
    case kCount: CountIniSections(section); break;
    case kOperations: break;
  }
  Require(harness.boxes.boxes.empty(), "an existing file is read without a box");
  const std::string afterBytes = harness.tree.Read("FUZZ.INI");
  if (operation == kRead || operation == kFindKey || operation == kCount) {
    Require(afterBytes == before, "reading leaves the file as it was");
    return 0;
  }
  Require(afterBytes.empty() || afterBytes.ends_with("\r\n"), "a rewritten file is made of CR LF lines");
  Require(!harness.tree.Exists("QELINI.$$$"), "no temporary file is left");
  const Lines lines = SplitLines(before);
  const Lines after = SplitLines(afterBytes);

  switch (operation) {
    case kWrite: RequireSetKeyKeeps(lines, after, key); break;
    case kAppend: {
      const ShortString header = Normalized("[" + section + "]");
      bool found = section.empty() && !lines.empty();
      for (const std::string& line : lines) found = found || Canonical(line) == header;
      if (found) {
        Require(IsSubsequence(lines, after), "AppendIniKey only adds lines");
      } else {
        RequireSetKeyKeeps(lines, after, key);
      }
      break;
    }
    case kDeleteKey: {
      const ShortString canonicalKey = Normalized(key);
      Require(IsSubsequence(after, lines), "DeleteIniKey only drops lines");
      Require(IsSubsequence(LinesWhere(lines,
                                       [&](std::size_t i) {
                                         const ShortString line = Canonical(lines[i]);
                                         return IsSectionHeader(line) || !line.starts_with(canonicalKey);
                                       }),
                            after),
              "DeleteIniKey keeps headers and the lines of other keys");
      break;
    }
    case kDeleteSection: {
      const ShortString name = Normalized(section);
      const ShortString prefix = "[" + name.substr(0, name.find('*'));
      Require(IsSubsequence(after, lines), "DeleteIniSection only drops lines");
      Require(IsSubsequence(LinesWhere(lines,
                                       [&](std::size_t i) {
                                         const ShortString line = Canonical(lines[i]);
                                         if (i == 0 && section.empty()) return false;
                                         return line.empty() || (IsSectionHeader(line) && !line.starts_with(prefix));
                                       }),
                            after),
              "DeleteIniSection keeps empty lines and other sections' headers");
      break;
    }
    default: break;
  }
  harness.boxes.boxes.clear();
  return 0;
}
