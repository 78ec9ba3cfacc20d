/*
 * Turns a table row into the arguments of CreateProcess, with the program in the command line even
 * when it is also the application name.
 */
#include "launcher/module_start.h"

#include "platform/file_services.h"
#include "platform/process.h"

ShortString ModuleCommandLine(const ModuleEntry& entry) {
  // A program holding a quote is taken as written.
  const bool quoted = entry.Program.contains(' ') && !entry.Program.contains('"');
  const ShortString program = quoted ? "\"" + entry.Program + "\"" : entry.Program;
  return program + " " + entry.Parameters;
}

int StartModule(const ModuleEntry& entry) {
  return plat::CreateProcess(plat::Win32(), entry.UseAppName ? entry.Program : ShortString(),
                             ModuleCommandLine(entry).view(), entry.WorkDir);
}
