// The installer's globals: what the start-up finds out about the medium and
// what the copy keeps while it runs. The wizard's answers are the globals of
// step_state.h; InstallDir and IniName are the shared ones of common/gemevar.h.
#pragma once

#include <array>

#include "platform/short_string.h"

// The distribution is a set of seven disks.
constexpr int kDiskSetSize = 7;

// The directory of the medium, without trailing backslash.
extern ShortString SourceDir;
// The label file of each disk, entries 1 to 7 as the disks are numbered
// ("DISK.1" to "DISK.7"); a disk is recognised by its label file in its top
// directory, and label files are never installed.
extern std::array<ShortString, kDiskSetSize + 1> DiskLabels;
// 7, or 1 for the single-directory layout.
extern int DiskCount;
// The medium holds the disks as directories DISK1 to DISK7 side by side.
extern bool DiskDirMode;
// The installation directory as the copy starts; InstallDir follows the
// copy down into subdirectories and back.
extern ShortString InstallRoot;
// The user confirmed a cancel in the copy window.
extern bool CancelRequested;
