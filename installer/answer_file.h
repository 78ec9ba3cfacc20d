// The answer file of an unattended installation: an INI file whose [Wizard]
// and [RegInfo] sections hold the wizard's answers (unattended.h lists the
// keys). It is read once, by the rules of the INI engine (sections and keys
// in canonical form; the first key line of the first matching section
// counts; a value is what follows the first "="), and refused with a message
// where it means nothing as answers:
//  - it has no [Wizard] section (random bytes, a header cut in two);
//  - a line holds a NUL byte: an answer file is text;
//  - a [Wizard] answer is longer than a path can be (255 characters).
// A file that begins with the UTF-8 byte order mark, as editors write one,
// is UTF-8: the mark is skipped and the answers are taken over into the ANSI
// code page; one that this cannot hold is refused too. Any other file is
// ANSI, as every INI file of the system.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "platform/short_string.h"

class AnswerFile {
 public:
  // Reads the file; false, after a message that says why, when it is
  // refused. A read that fails in the middle raises the run-time I/O error.
  bool Load(const ShortString& path);

  // An answer without the blanks around it; "" when the key is missing or
  // holds only blanks.
  ShortString Get(std::string_view section, std::string_view key) const;
  // A field of the wizard: the [Wizard] answer upper-cased, as the wizard's
  // fields take what is typed, or what the field holds at first.
  ShortString Field(std::string_view key, const ShortString& initial) const;
  // A [Wizard] key that takes only one of the answers given, or none at all;
  // false (and a message) for anything else.
  bool Choice(std::string_view key, std::initializer_list<std::string_view> answers, ShortString& value) const;

 private:
  // Refuses the file with a message after its name.
  bool Refuse(const ShortString& why) const;

  ShortString path_;
  std::map<std::string, ShortString> answers_;  // by "[SECTION]KEY", both canonical
};
