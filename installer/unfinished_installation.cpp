#include "installer/unfinished_installation.h"

#include "common/file_probe.h"
#include "common/gemevar.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/text_file.h"

namespace {

ShortString MarkIn(const ShortString& directory) { return directory + "\\" + kUnfinishedMark; }

}  // namespace

bool HoldsUnfinishedInstallation(const ShortString& directory) {
  return ProbeFile(MarkIn(directory), false, true) == 0;
}

void MarkInstallationBegun() {
  const ShortString mark = MarkIn(InstallDir);
  plat::TextFile file(plat::Win32());
  plat::CheckIo(file.Rewrite(mark), "Rewrite(" + mark.str() + ")");
  // For the administrator who finds it.
  file.WriteLine("An installation of QEL Gateway into this directory was begun and has not been completed.");
  file.WriteLine("Run SETUP again to complete it; it removes this file at its end.");
  file.Close();
}

void MarkInstallationCompleted() {
  const ShortString mark = MarkIn(InstallDir);
  if (const int e = plat::Win32().Delete(mark); e != 0 && e != plat::kFileNotFound)
    plat::ThrowIoError(e, "Erase(" + mark.str() + ")");
}
