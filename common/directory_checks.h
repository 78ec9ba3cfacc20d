// The directory picker's checks, free of Qt so that any program can use
// them: whether a directory can be written, and the canonical spelling of a
// chosen directory.
#pragma once

#include "platform/short_string.h"

// 0 when the file KZX.TMP can be created in the directory, written and
// deleted again; otherwise the I/O code of the step that failed. The file
// stays behind only when it was written but could not be deleted.
int ProbeWriteAccess(const ShortString& directory);

// The directory in the system's canonical form, in the ANSI code page:
// blanks and control characters removed, letters upper-cased as code page
// 850 upper-cases them (C:\Program Files\My Dir becomes C:\PROGRAMFILES\MYDIR).
void CanonicalDirName(ShortString& directory);
