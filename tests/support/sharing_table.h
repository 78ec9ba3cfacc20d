// The table of the DOS sharing rules as the tests of every build check it:
// the twelve open modes, the table row by row as the header beside the
// implementation (platform/sharing.h) shows it, and a holder of a file in
// another process.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/open_mode.h"
#include "tests/support/child_process.h"

namespace testing_support {

using plat::Access;
using plat::OpenMode;
using plat::Sharing;

struct ModeName {
  OpenMode mode;
  const char* name;
};

inline const std::vector<ModeName>& AllModes() {
  static const std::vector<ModeName> modes = {
      {{Access::kRead, Sharing::kDenyNone}, "R-DN"},       {{Access::kRead, Sharing::kDenyWrite}, "R-DW"},
      {{Access::kRead, Sharing::kDenyRead}, "R-DR"},       {{Access::kRead, Sharing::kDenyAll}, "R-DA"},
      {{Access::kWrite, Sharing::kDenyNone}, "W-DN"},      {{Access::kWrite, Sharing::kDenyWrite}, "W-DW"},
      {{Access::kWrite, Sharing::kDenyRead}, "W-DR"},      {{Access::kWrite, Sharing::kDenyAll}, "W-DA"},
      {{Access::kReadWrite, Sharing::kDenyNone}, "RW-DN"}, {{Access::kReadWrite, Sharing::kDenyWrite}, "RW-DW"},
      {{Access::kReadWrite, Sharing::kDenyRead}, "RW-DR"}, {{Access::kReadWrite, Sharing::kDenyAll}, "RW-DA"},
  };
  return modes;
}

// The table of the sharing rules, written out row by row (existing open) as
// the header beside the implementation shows it; columns in AllModes order.
inline const char* const kExpectedSharing[12] = {
    "ok ok -- -- ok ok -- -- ok ok -- --",  // R-DN
    "ok ok -- -- -- -- -- -- -- -- -- --",  // R-DW
    "-- -- -- -- ok ok -- -- -- -- -- --",  // R-DR
    "-- -- -- -- -- -- -- -- -- -- -- --",  // R-DA
    "ok -- ok -- ok -- ok -- ok -- ok --",  // W-DN
    "ok -- ok -- -- -- -- -- -- -- -- --",  // W-DW
    "-- -- -- -- ok -- ok -- -- -- -- --",  // W-DR
    "-- -- -- -- -- -- -- -- -- -- -- --",  // W-DA
    "ok -- -- -- ok -- -- -- ok -- -- --",  // RW-DN
    "ok -- -- -- -- -- -- -- -- -- -- --",  // RW-DW
    "-- -- -- -- ok -- -- -- -- -- -- --",  // RW-DR
    "-- -- -- -- -- -- -- -- -- -- -- --",  // RW-DA
};

// Which opens of every mode succeed beside the holder of a file, as a row
// of the table ("ok" or "--" for each column; the code of any other failure,
// which no row holds).
inline std::string OpensBeside(const ShortString& path) {
  std::string got;
  for (const ModeName& column : AllModes()) {
    plat::DosFile file;
    const int e = plat::Dos().Open(path, column.mode, file);
    got += std::string(got.empty() ? "" : " ") +
           (e == plat::kOk ? "ok" : e == plat::kAccessDenied ? "--" : std::to_string(e));
  }
  return got;
}

// Another process that holds a file with an open mode until it is ended: the
// test program share_holder (tests/platform/share_holder.cpp) of a build,
// started by its host path (a Windows one under Wine runs through wine).
inline std::unique_ptr<ChildProcess> HoldFile(const std::vector<std::string>& holder, const std::string& path,
                                              OpenMode mode) {
  std::vector<std::string> arguments(holder.begin() + 1, holder.end());
  arguments.push_back(path);
  arguments.push_back(std::to_string(mode.value));
  auto child = std::make_unique<ChildProcess>(holder.front(), arguments);
  if (const std::string said = child->ReadLine(); said != "opened")
    throw std::runtime_error("the holder of " + path + " said \"" + said + "\"");
  return child;
}

}  // namespace testing_support
