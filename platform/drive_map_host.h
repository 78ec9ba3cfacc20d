// What the drive map asks of its host (drive_map_posix.cpp,
// drive_map_win32.cpp): the spelling of host directories, the drives a host
// has of its own, and which host paths a drive's root holds.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/drive_map.h"

namespace plat {

struct DriveTable {
  std::array<std::optional<Drive>, 26> drives;
};

// A host directory of the map as an absolute path of the host's own
// spelling, as the drive's root.
std::string AbsoluteHostDir(const std::string& dir);
// Adds the drives the host has without the map to those the map named
// (QEL_DRIVES, or none when mapGiven is false).
void AddHostDrives(DriveTable& table, bool mapGiven);
// The length of the part of hostPath that the root stands for, separators
// after it included; npos when the root does not hold the path.
std::size_t RootPrefixOf(const std::string& root, const std::string& hostPath);

}  // namespace plat
