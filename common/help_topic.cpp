/*
 * Probes the help file first, and opens the viewer only when that succeeds, the context is not
 * negative and the path maps to a host path.
 */
#include "common/help_topic.h"

#include <string>

#include "common/file_probe.h"
#include "common/gemevar.h"
#include "platform/file_services.h"
#include "platform/ui_services.h"

void ShowHelpTopic(int context) {
  const ShortString helpFile = InstallDir + "\\QEL3.HLP";
  if (ProbeFile(helpFile, true, true) != 0 || context < 0) return;
  std::string hostPath;
  if (plat::Win32().HostPath(helpFile, hostPath) == 0) plat::ShowHelp(hostPath, context);
}
