// Shell execute on Win32: ShellExecuteW, which runs a program and opens any
// other file with the program that the system's file associations name for
// it (a page of the help with the browser, for one).
#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/process.h"
#include "platform/program_launch.h"
#include "platform/win32_host.h"

// After windows.h, which it needs; its ShellExecute macro would rename the layer's own.
#include <shellapi.h>
#undef ShellExecute

namespace plat {
namespace {

// ShellExecuteW's result: above 32 on success, else 2, 3, 31 or, for every
// other failure, 5.
int Execute(const std::string& hostFile, const std::string& parameters, const std::string& hostWorkDir,
            int showCommand) {
  const std::wstring wideParameters = Wide(parameters), wideWorkDir = Wide(hostWorkDir);
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, nullptr, Wide(hostFile).c_str(), wideParameters.empty() ? nullptr : wideParameters.c_str(),
                      wideWorkDir.empty() ? nullptr : wideWorkDir.c_str(), showCommand));
  if (result > 32) return static_cast<int>(result);
  return result == kFileNotFound || result == kPathNotFound || result == SE_ERR_NOASSOC ? static_cast<int>(result)
                                                                                        : kAccessDenied;
}

}  // namespace

int ShellExecute(const FileServices& fs, const ShortString& file, std::string_view parameters,
                 const ShortString& directory, int showCommand) {
  std::string hostWorkDir;
  if (int e = ResolveWorkDir(fs, directory, hostWorkDir)) return e;
  std::string hostFile;
  if (int e = ResolveProgram(fs, file, directory, hostFile)) return e;
  return Execute(hostFile, ToUtf8(fs.codePage(), parameters), hostWorkDir, showCommand);
}

bool OpenWithHostAssociation(const std::string& hostFile, const std::string& hostWorkDir) {
  return Execute(hostFile, std::string(), hostWorkDir, SW_SHOWNORMAL) > 32;
}

}  // namespace plat
