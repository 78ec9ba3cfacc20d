// The INI file engine of the Windows programs: sectioned text files of CRLF
// lines, such as QEL3.INI. Every call opens the file, scans it from the
// start and closes it; nothing is cached. Section names and keys match in
// canonical form (NormalizeKey), so case and blanks do not matter; values
// are kept raw. An empty file name means the default INI file
// (DefaultIniFile()); an empty section name means the lines at the top of
// the file, the first line standing in for the header.
//
// Failures are reported in message boxes (the file's probe, or the write's
// own "access denied" box) and leave the file unchanged; a failure to read
// or write in the middle raises the run-time I/O error.
#pragma once

#include "platform/short_string.h"

// The value of the first key line of the first matching section; "" when the
// section or key is missing or the value holds only blanks. When the file
// cannot be opened, value keeps what it held.
void ReadIniString(const ShortString& section, const ShortString& key, const ShortString& fileName,
                   ShortString& value);

// Sets a key: its line is given the new value, or a line is inserted at the
// end of the section, or the section is appended. A missing file is created.
void WriteIniString(const ShortString& section, const ShortString& key, const ShortString& value,
                    const ShortString& fileName);

// Adds a further line for a key at the end of the section (of every header
// of it); existing lines with that key stay. A missing section is appended.
void AppendIniKey(const ShortString& section, const ShortString& key, const ShortString& value,
                  const ShortString& fileName);

// Removes every line of the section whose canonical form begins with the
// canonical key (so the key Terminate also takes TerminateX=1).
void DeleteIniKey(const ShortString& section, const ShortString& key, const ShortString& fileName);

// Removes the section up to its first empty line; a name ending in "*"
// removes every section whose name begins with the part before it.
void DeleteIniSection(const ShortString& section, const ShortString& fileName);

// The canonical name of the section in which the key first occurs (a key
// written as MailBox{1}= counts as MailBox); "" when it occurs nowhere.
ShortString FindKeySection(const ShortString& key, const ShortString& fileName);

// The number of headers in the default INI file that equal "[" + section +
// "]", or begin with the part before a "*" in it, ASCII letters compared
// without case (blanks count here).
int CountIniSections(const ShortString& section);
