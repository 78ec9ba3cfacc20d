/*
 * Puts a directory's host path at the front of PATH and makes it Qt's plugin path; if translation
 * fails, both stay unchanged.
 */
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file_services.h"
#include "platform/process.h"

namespace plat {

void PutLibrariesOnSearchPath(const ShortString& directory) {
  std::string host;
  if (Win32().HostPath(directory, host) != kOk) return;
  const char* path = std::getenv("PATH");
  // An unset or empty PATH becomes the directory alone, without a trailing ";" and its empty
  // entry.
  SetEnvironmentValue("PATH", path != nullptr && *path != '\0' ? host + ";" + path : host);
  SetEnvironmentValue("QT_PLUGIN_PATH", host);
}

}  // namespace plat
