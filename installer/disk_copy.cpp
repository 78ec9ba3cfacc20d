#include "installer/disk_copy.h"

#include <array>
#include <string>
#include <utility>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/path_helpers.h"
#include "installer/copy_tree.h"
#include "installer/setupvar.h"
#include "platform/message_box.h"
#include "platform/ui_services.h"

namespace {

bool LabelFileIsThere(int disk) { return ProbeFile(SourceDir + "\\" + DiskLabels[disk], false, true) == 0; }

ShortString DiskDirectory(int disk) { return SourceDir + "\\DISK" + std::to_string(disk); }

void CopyDiskDirectories(InstallationUi& ui, CopyWindow& window) {
  ShortString parent = SourceDir;
  ShortString tail;
  SplitPath(parent, 1, tail);
  // Each disk's tree is walked once: its listing makes both ranges and is
  // what its copy takes.
  std::array<ListedTree, kDiskSetSize + 1> disks;
  ListedTree source = ListTree(SourceDir);
  std::int64_t total = TreeSize(source);
  for (int n = 2; n <= DiskCount; ++n) total += TreeSize(disks[n] = ListTree(parent + "\\DISK" + std::to_string(n)));
  const bool startedInDisk1 = Normalized(SourceDir) == Normalized(parent + "\\DISK1");
  disks[1] = startedInDisk1 ? std::move(source) : ListTree(parent + "\\DISK1");
  window.Installation().SetMaxValue(total);
  window.Show();
  SourceDir = parent;
  for (int n = 1; n <= DiskCount; ++n) {
    ui.ShowDiskFeatures(n);
    window.ThisDisk().SetProgress(0);
    window.ThisDisk().SetMaxValue(TreeSize(disks[n]));
    CopyTree(DiskDirectory(n), disks[n], window);
    if (CancelRequested) return;
  }
}

bool CopyDisksInSourceDir(InstallationUi& ui, CopyWindow& window) {
  // One directory is walked once: its listing makes both ranges and is what
  // its copy takes.
  ListedTree single = DiskCount == 1 ? ListTree(SourceDir) : ListedTree();
  window.Installation().SetMaxValue(DiskCount > 1 ? DiskCount + 1 : TreeSize(single));
  window.Show();
  window.Installation().SetProgress(0);
  for (int n = 1; n <= DiskCount; ++n) {
    ui.ShowDiskFeatures(n);
    window.ThisDisk().SetProgress(0);
    // One directory that holds all the disks needs no DISK.1 and no prompt.
    while (DiskCount > 1 && !LabelFileIsThere(n))
      if (!PromptForDisk(n, ui.DiskPrompt())) return false;
    // A disk put in at a prompt is listed as it comes.
    const ListedTree disk = DiskCount == 1 ? std::move(single) : ListTree(SourceDir);
    window.ThisDisk().SetMaxValue(TreeSize(disk));
    CopyTree(SourceDir, disk, window);
    if (CancelRequested) return true;
    // Counting bytes, the gauge has moved with them and stays.
    if (!ByteCounted()) window.Installation().SetProgress(n);
  }
  return true;
}

}  // namespace

bool CopyDistribution(InstallationUi& ui, CopyWindow& window) {
  window.Installation().SetProgress(0);
  if (!DiskDirMode) return CopyDisksInSourceDir(ui, window);
  CopyDiskDirectories(ui, window);
  return true;
}

bool PromptForDisk(int disk, InputDialog& dialog) {
  const std::string number = std::to_string(disk);
  for (;;) {
    plat::Beep();
    dialog.Title = "Insert Disk";
    dialog.Caption = "Insert QEL Disk " + number + " in drive:";
    dialog.Text = SourceDir;
    if (dialog.Execute()) {
      ShortString tail;
      SourceDir = dialog.Text;
      SplitPath(SourceDir, 0, tail);
      if (LabelFileIsThere(disk)) return true;
      plat::ShowMessageBox("That is not QEL Disk " + number, "Error", plat::MB_OK | plat::MB_ICONWARNING);
    } else if (plat::ShowMessageBox("Cancel Installation?", "Error", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
               plat::IDYES) {
      return false;
    }
  }
}
