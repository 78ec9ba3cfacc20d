// The tree copy of one disk: every file of the disk's tree is copied into
// the same place under InstallDir when the installed copy is missing or
// older (the installation's QEL3.INI never: it is the site's), in blocks of
// 2048 bytes, each block adding 2048 to the gauges and followed by a look at
// the window messages, so that Cancel and the windows stay alive; a cancel
// stops the copy after the block in progress.
#pragma once

#include "installer/installation_ui.h"
#include "platform/short_string.h"

// Copies src and its subdirectories into InstallDir, which follows the copy
// down into each subdirectory and back. Label files (names holding "DISK.")
// and directories whose name begins with "." are left out. A file that
// cannot be opened, or whose target cannot be created, is passed over
// without a message; a file that is not copied moves the gauges on by its
// size. A read or write failure in the middle of a file, and a disk that
// fills up, raise the run-time I/O error; the unfinished target is deleted,
// as is one a cancel stopped, so that a later run copies it afresh.
void CopyTree(const ShortString& src, CopyWindow& window);

// The layouts whose "Installation" gauge counts bytes; in the separate-disk
// layout it counts disks.
bool ByteCounted();
