#include "installer/installation_run.h"

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/gateway_databases.h"
#include "common/gemevar.h"
#include "installer/create_icons.h"
#include "installer/disk_copy.h"
#include "installer/setupvar.h"
#include "installer/site_contact.h"
#include "installer/step_state.h"
#include "installer/unfinished_installation.h"
#include "installer/upgrade.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/text_file.h"

namespace {

void ShowCompletion() {
  plat::ShowMessageBox("The installation has now been completed!", "Installation",
                       plat::MB_OK | plat::MB_ICONINFORMATION);
}

void CreateEmptyIniFile() {
  const ShortString ini = DefaultIniFile();
  // An INI file already there keeps its contents, as Rewrite would empty it.
  if (plat::Win32().Exists(ini)) return;
  plat::TextFile file(plat::Win32());
  plat::CheckIo(file.Rewrite(ini), "Rewrite(" + ini.str() + ")");
  file.Close();
}

}  // namespace

void PrepareTargetTree() {
  ForceDirectory(InstallDir + "\\GATES\\FILES", true);
  if (!UpdateOnly) MarkInstallationBegun();
  if (!Step1Rec.Upgrade || UpdateOnly) {
    CreateGatewayDatabases();
    CreateEmptyIniFile();
  } else {
    CarryOverOldInstallation();
  }
}

RunEnd RunInstallation(InstallationUi& ui) {
  CancelRequested = false;
  if (!ui.RunWizard()) return RunEnd::kWizardCancelled;
  CopyWindow& window = ui.CreateCopyWindow();
  InstallDir = Step1Rec.TargetDir;
  NormalizeKey(Step1Rec.OldDir);
  InstallRoot = InstallDir;
  PrepareTargetTree();
  if (!CopyDistribution(ui, window)) return RunEnd::kGaveUpAtDiskPrompt;
  ui.HideFeatureText();
  if (CancelRequested || UpdateOnly) {
    ui.ReleaseCopyWindow();
    if (CancelRequested) return RunEnd::kCopyCancelled;
    ShowCompletion();
    return RunEnd::kCompleted;
  }
  window.ThisDisk().Fill();
  window.Installation().Fill();
  ui.Pause(1);
  ui.ReleaseCopyWindow();
  WriteSiteContact();
  CreateProgramItems();
  MarkInstallationCompleted();
  ui.Pause(3);
  ui.FocusMainWindow();
  ShowCompletion();
  return RunEnd::kCompleted;
}
