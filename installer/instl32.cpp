// INSTL32: the installer. Started by setup with the start-up token and the
// medium's directory; with /ANSWERS=FILE it installs unattended, without a
// window, from an answer file.
#include <memory>

#include "common/version_resources.h"
#include "installer/exit_status.h"
#include "installer/main.h"
#include "installer/setupvar.h"
#include "installer/startup.h"
#include "installer/unattended.h"
#include "platform/message_box.h"
#include "platform/program_info.h"
#include "platform/program_startup.h"
#include "platform/qt/qt_application.h"

QEL_EMBED_VERSION_RESOURCE(kInstallerVersionText);

namespace {

constexpr char kUsage[] =
    "Usage: instl32 ZQX V30 MEDIUM [/ANSWERS=FILE]\n"
    "The QEL Gateway installer. Run setup from the distribution medium, which copies\n"
    "this program into C:\\WINDOWS and starts it with the start-up token and the medium.\n"
    "\n"
    "  MEDIUM          the DOS directory of the medium (a parameter with ':' second), such\n"
    "                  as D:\\DISK1; with DISK1 to DISK7 beside it, or every label file\n"
    "                  DISK.2 to DISK.7 in it, no disk is asked for\n"
    "  /ANSWERS=FILE   install unattended: no window, no display; the answers come from\n"
    "                  FILE (setup /ANSWERS=FILE passes it on as a full DOS path)\n"
    "\n"
    "Answer file (an INI file):\n"
    "  [Wizard]   TargetDir=C:\\QEL3  Upgrade=1|0  OldDir=C:\\QEL22  UpdateOnly=OK\n"
    "  [RegInfo]  Company=  Contact=  Tel=  Fax=  Email=\n"
    "  A key left out keeps the wizard's first value; without UpdateOnly=OK an\n"
    "  existing installation is not touched. An installation that never completed\n"
    "  (cancelled, killed, ended by an error) is completed as a new one. A file\n"
    "  without a [Wizard] section, or with a NUL byte, is refused; one that begins\n"
    "  with a UTF-8 byte order mark is read as UTF-8.\n"
    "\n"
    "Environment:\n"
    "  QEL_DRIVES       the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n"
    "  QEL_UNATTENDED   1: message boxes go to standard error and take their default button\n"
    "  QT_QPA_PLATFORM  the Qt platform of the wizard (offscreen where there is no desktop)\n"
    "  QEL_WINVER       3.x: a Program Manager group instead of the desktop's menu entries\n"
    "  XDG_DATA_HOME, XDG_CONFIG_HOME  where the \"QEL\" submenu's entries and files go\n"
    "\n"
    "Exit status:\n"
    "  0        the installation or the update was completed\n"
    "  1        the user cancelled the wizard, the copy or a disk prompt\n"
    "  64       not started by setup (no start-up token)\n"
    "  65       unattended: an answer was refused (the message says which)\n"
    "  66       unattended: the answer file is missing or cannot be read\n"
    "  69       unattended: a disk had to be inserted\n"
    "  2, 3, 5, 100, 101, ...  the DOS code of an I/O error that ended the run\n";

void WrongStart() {
  plat::ShowMessageBox("You need to run SETUP.EXE", "Wrong File", plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

int main(int argc, char** argv) {
  if (plat::AnswerInfoRequest(argc, argv, {kUsage, kInstallerVersionText})) return 0;
  const StartRequest request = ScanParameters(plat::StartProgram(argc, argv, plat::CodePage::kAnsi1252));
  if (request.unattended) {
    if (!request.validStart) {
      WrongStart();
      return kExitWrongStart;
    }
    FindDiskLayout();
    return RunUnattended(request.answerFile);
  }
  plat::GuiApplication application(argc, argv);
  if (!request.validStart) {
    WrongStart();
    return kExitWrongStart;
  }
  FindDiskLayout();
  application.SetTitle("Installation");
  application.SetIcon("qel-instl32");
  // The help of what is being installed is on the medium, for the directory picker's F1.
  application.SetHelpFile((SourceDir + "\\QEL3.HLP").view());
  std::unique_ptr<TInstallation> form;
  return application.Run([&] {
    form = std::make_unique<TInstallation>();
    form->show();
  });
}
