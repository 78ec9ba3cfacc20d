// What the Win32 divisions of the file services share of the sharing rules
// (sharing.h): the native share mode of a DOS sharing mode, and an open of a
// host file with its share mode and the layer's marks in one step.
#pragma once

#include <string>

#include "platform/open_mode.h"
#include "platform/win32_host.h"

namespace plat {

// Every share mode lets others delete and rename the file, as POSIX does:
// the sorter renames a status file into place while it holds it.
DWORD ShareModeOf(OpenMode mode);

// Opens a host file (CreateFileW with access, share and disposition) and
// takes the marks of the sharing rules of marks for it: 0 and the handle; 5
// when the rules or another program's share mode forbid the open; else the
// DOS code of the host's failure.
int OpenShared(const std::string& hostPath, OpenMode marks, DWORD access, DWORD share, DWORD disposition,
               HANDLE& handle);

}  // namespace plat
