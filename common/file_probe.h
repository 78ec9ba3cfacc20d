// File probing of the Windows programs: a file is tested before it is read,
// written or relied on, and a failure is told to the user in a box whose
// caption carries the I/O code. The open-mode probe rides out another
// program's short hold on a file: a denied open is retried for 10 seconds
// while window messages are dispatched, so handlers may run nested inside it.
// The probe does not keep the file: it may change before the caller opens it.
#pragma once

#include "platform/message_box.h"
#include "platform/short_string.h"

// The message box of every support unit: modal, without owner window.
using plat::ShowMessageBox;

// 0 when the file is there, else the I/O code. Find mode: an entry matching
// path (which may hold wildcards) among normal, read-only and archive files.
// Open mode: the file can be opened for reading. With showMessages a
// failure is shown in the system's error box.
int ProbeFile(const ShortString& path, bool showMessages, bool findMode);

// Creates every missing directory of path, parents first; true when the
// directory exists afterwards. An empty path raises the run-time error.
bool ForceDirectory(ShortString path, bool showMessage);
