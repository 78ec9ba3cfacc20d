/*
 * Turns an answer file into a map from canonical section and key to value, and serves lookups from
 * that map. Load makes one pass over the lines and checks each value before storing it, so the
 * first one refused ends the reading. Get reads the map, and Field and Choice go through Get, so
 * Load has to return true before their results mean anything.
 */
#include "installer/answer_file.h"

#include <string>

#include "common/canonical.h"
#include "common/ini_lines.h"
#include "installer/upper_case.h"
#include "platform/codepage.h"
#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/text_file.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Load relies on this order and count: index 0 is the section that must be present and whose
// values are limited in length, and one SectionHeader is built by hand for each entry.
constexpr std::string_view kSections[] = {"Wizard", "RegInfo"};

// The strings here are appended piece by piece: GCC 12 at -O3 takes a chain
// of + on temporaries for an overlapping copy and warns.
std::string AnswerKey(std::string_view section, std::string_view key) {
  // Load and Get both build their keys here, so a caller's spelling of a name meets the file's
  // spelling in the same canonical form.
  std::string joined("[");
  joined.append(Normalized(ShortString(section)).str()).append("]").append(Normalized(ShortString(key)).str());
  return joined;
}

ShortString Trimmed(const ShortString& text) {
  const std::size_t first = text.view().find_first_not_of(" \t");
  // For a text of blanks alone, first is npos, and the substr below would throw.
  if (first == std::string_view::npos) return {};
  return ShortString(text.view().substr(first, text.view().find_last_not_of(" \t") - first + 1));
}

// Opens the file for its lines, behind a byte order mark: true when there is one.
bool OpenPastMark(const ShortString& path, plat::TextFile& text) {
  plat::DosFile file;
  plat::CheckIo(plat::Win32().Open(path, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility), file),
                "Reset(" + path.str() + ")");
  char head[kByteOrderMark.size()];
  std::size_t got = 0;
  plat::CheckIo(file.Read(head, sizeof head, got), "Read(" + path.str() + ")");
  const bool marked = std::string_view(head, got) == kByteOrderMark;
  // A file shorter than the mark lands here too, since only the bytes read are compared; the seek
  // gives them back to the line reader.
  if (!marked) plat::CheckIo(file.Seek(0), "Seek(" + path.str() + ")");
  text.Attach(std::move(file), path, false);
  return marked;
}

}  // namespace

// The constant false lets a caller show the message and fail in one return statement.
bool AnswerFile::Refuse(const ShortString& why) const {
  plat::ShowMessageBox(path_ + ": " + why, "Error", plat::MB_OK | plat::MB_ICONWARNING);
  return false;
}

bool AnswerFile::Load(const ShortString& path) {
  path_ = path;
  answers_.clear();
  plat::TextFile text(plat::Win32());
  const bool utf8 = OpenPastMark(path, text);
  IniLines lines(text);
  const SectionHeader headers[] = {SectionHeader(ShortString(kSections[0])), SectionHeader(ShortString(kSections[1]))};
  bool seen[std::size(kSections)] = {};
  const std::string_view* section = nullptr;  // the section being read, the first of its name
  for (std::size_t number = 1; lines.Next(); ++number) {
    const std::string_view raw = lines.rawView();
    if (raw.find('\0') != std::string_view::npos)
      return Refuse("line " + std::to_string(number) + " holds a NUL byte; an answer file is text.");
    if (raw.starts_with('[')) {
      // Any header line ends the current section, so lines below a foreign header or a second
      // [Wizard] are skipped; an empty line ends nothing.
      section = nullptr;
      for (std::size_t i = 0; i < std::size(kSections); ++i)
        if (!seen[i] && headers[i].Opens(lines)) {
          seen[i] = true;
          section = &kSections[i];
        }
      continue;
    }
    if (section == nullptr) continue;
    const std::string key = AnswerKey(*section, KeyOf(lines.canonical()).view());
    // A repeated key is passed over before the checks below, so its value can neither replace the
    // first nor cause a refusal.
    if (answers_.contains(key)) continue;
    const std::size_t equals = raw.find('=');
    std::string value(equals == std::string_view::npos ? std::string_view() : raw.substr(equals + 1));
    // The key as the file spells it, for the messages.
    std::string named("[");
    named.append(*section).append("] ").append(Trimmed(raw.substr(0, equals)).str()).append("=");
    // Converting before the length check makes that check count ANSI characters: 200 letters "é"
    // are 400 bytes in UTF-8 but count as 200.
    if (utf8 && !plat::FromUtf8(plat::CodePage::kAnsi1252, std::string(value), value))
      return Refuse(named + " holds a character that the ANSI code page cannot hold.");
    if (*section == kSections[0] && value.size() > ShortString::kMaxLength)
      return Refuse(named + " holds " + std::to_string(value.size()) + " characters, more than a path can have: " +
                    value);
    // A blank value is stored as an empty one, not left out, so it still blocks later lines with
    // the same key.
    answers_[key] = Normalized(ShortString(value)).empty() ? ShortString() : ShortString(value);
  }
  text.Close();
  if (!seen[0]) return Refuse("no [Wizard] section; this is no answer file.");
  return true;
}

ShortString AnswerFile::Get(std::string_view section, std::string_view key) const {
  const auto found = answers_.find(AnswerKey(section, key));
  return found == answers_.end() ? ShortString() : Trimmed(found->second);
}

ShortString AnswerFile::Field(std::string_view key, const ShortString& initial) const {
  const ShortString value = Get("Wizard", key);
  // Only the file's answer is upper-cased; initial is returned as given.
  return value.empty() ? initial : UpperCased(value);
}

bool AnswerFile::Choice(std::string_view key, std::initializer_list<std::string_view> answers,
                        ShortString& value) const {
  value = UpperCased(Get("Wizard", key));
  if (value.empty()) return true;
  // The comparison is exact and value is already upper-cased, so the answers must be passed in
  // upper case. After a refusal, value still holds the rejected text.
  for (std::string_view answer : answers)
    if (value == answer) return true;
  std::string allowed;
  for (std::string_view answer : answers) allowed += (allowed.empty() ? "" : " or ") + std::string(answer);
  return Refuse("[Wizard] " + std::string(key) + "=" + value.str() + " is no answer; it takes " + allowed + ".");
}
