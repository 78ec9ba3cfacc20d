/*
 * Reads the parameters into a StartRequest and the installer's globals, then probes the medium for
 * its layout. ScanParameters has to run first: FindDiskLayout relies on its SourceDir and only
 * ever clears DiskDirMode.
 */
#include "installer/startup.h"

#include <string>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/path_helpers.h"
#include "common/startup_token.h"
#include "installer/setupvar.h"

namespace {

constexpr std::string_view kAnswersSwitch = "/ANSWERS=";

}  // namespace

StartRequest ScanParameters(const std::vector<ShortString>& parameters) {
  IniName = "QEL3.INI";
  DiskDirMode = true;
  StartRequest request;
  ShortString tail;
  for (const ShortString& raw : parameters) {
    ShortString parameter = Normalized(raw);
    if (parameter.starts_with(kAnswersSwitch)) {
      request.unattended = true;
      // Cut from the raw parameter at the first equals sign, so later ones stay in the value.
      request.answerFile = raw.substr(raw.find('=') + 1);
      continue;
    }
    if (parameter.contains(kStartupToken)) request.validStart = true;
    if (parameter.find(':') == 1) {
      SplitPath(parameter, 0, tail);
      SourceDir = parameter;
    }
  }
  return request;
}

void FindDiskLayout() {
  DiskCount = kDiskSetSize;
  for (int k = 1; k <= kDiskSetSize; ++k) DiskLabels[k] = ShortString("DISK.") + std::to_string(k);
  InstallDir.clear();
  ShortString parent = SourceDir;
  ShortString tail;
  SplitPath(parent, 1, tail);
  // For D:\DISK1 this probes D:\DISK2\DISK.2; a result of 0 means found.
  if (ProbeFile(parent + "\\DISK2\\" + DiskLabels[2], false, true) == 0) return;
  DiskDirMode = false;
  for (int k = 2; k <= DiskCount; ++k)
    if (ProbeFile(SourceDir + "\\" + DiskLabels[k], false, true) != 0) return;
  // Reached only when no label file from DISK.2 to DISK.7 is missing.
  DiskCount = 1;
}
