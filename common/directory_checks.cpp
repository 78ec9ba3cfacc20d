#include "common/directory_checks.h"

#include <string_view>

#include "common/canonical.h"
#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"

int ProbeWriteAccess(const ShortString& directory) {
  const ShortString probe = directory + "\\KZX.TMP";
  plat::DosFile file;
  if (int e = plat::Win32().Create(probe, plat::OpenMode(plat::Access::kWrite, plat::Sharing::kCompatibility), file))
    return e;
  constexpr std::string_view kLine = "KZXTEXT\r\n";
  std::size_t put = 0;
  int code = file.Write(kLine.data(), kLine.size(), put);
  if (code == 0 && put < kLine.size()) code = plat::kWriteFault;  // the disk is full
  if (const int closed = file.Close(); code == 0) code = closed;
  const int deleted = plat::Win32().Delete(probe);
  // A file that could not be written is the probe's own litter: it goes
  // whatever the deletion says, and the write's code is the answer.
  return code != 0 ? code : deleted;
}

void CanonicalDirName(ShortString& directory) {
  if (directory.empty()) return;
  plat::AnsiToOem(&directory[0], directory.size());
  NormalizeKey(directory);
  plat::OemToAnsi(&directory[0], directory.size());
}
