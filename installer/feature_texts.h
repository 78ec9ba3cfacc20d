// The texts the main window shows while the disks are copied, one for each
// pair of disks: a title line ending in ":" and one to four lines that begin
// with "- ", every line ending with a carriage return.
#pragma once

#include "platform/short_string.h"

// Disks 1 and 2 show the first text, 3 and 4 the second, 5 and 6 the
// third, disk 7 the fourth.
const ShortString& FeatureTextOfDisk(int disk);
