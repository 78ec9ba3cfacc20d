/*
 * Defines the installer's globals, preset for seven disks side by side.
 */
#include "installer/setupvar.h"

ShortString SourceDir;
std::array<ShortString, kDiskSetSize + 1> DiskLabels;
int DiskCount = kDiskSetSize;
bool DiskDirMode = true;
ShortString InstallRoot;
bool CancelRequested = false;
