// The rewrite cycle of every INI operation that changes a file.
#pragma once

#include <functional>

#include "common/ini_lines.h"
#include "platform/short_string.h"
#include "platform/text_file.h"

// Rewrites the INI file at path whole: copy reads the old lines and writes
// the new ones, which then take the old ones' place in one step, so that the
// file never holds less than its old or its new content in full. The
// rewritten file is a normal file (a read-only, hidden or system one loses
// those attributes, as it always has) with its owner and permissions, and the
// time stamp of the write. Raises the run-time error, leaving the file as it
// was, when a line cannot be read or written, or when the file cannot be
// replaced (5 while another program's open denies writing to it).
void RewriteIniFile(const ShortString& path, const std::function<void(IniLines& in, plat::TextFile& out)>& copy);
