// LAUNCH, "QEL StartDeck": lists the modules of a gateway installation and
// starts the checked ones one after another, by hand or by itself at start-up.
#include <memory>

#include "common/version_resources.h"
#include "launcher/main_form.h"
#include "platform/program_info.h"
#include "platform/qt/qt_application.h"

QEL_EMBED_VERSION_RESOURCE(kLaunchVersionText);

namespace {

constexpr char kUsage[] =
    "Usage: launch [INSTALLDIR] [INI=NAME]\n"
    "Lists the modules of a QEL Gateway installation and starts the checked ones one after another.\n"
    "\n"
    "  INSTALLDIR  the installation directory as a DOS path (C:\\QEL3, \"C:\\Program Files\\QEL\",\n"
    "              \\\\SERVER\\QEL); without one, the current directory\n"
    "  INI=NAME    the name of the INI file in it (default QEL3.INI)\n"
    "\n"
    "Files, in the installation directory:\n"
    "  QEL3.INI    a full installation: every module family; its [Launch] section holds\n"
    "              the launcher's settings (XYWH, WaitInt, LaunchAll, Terminate, NotChecked)\n"
    "  QELCC.INI, QELMS.INI, QELLN.INI, QELUUCP.INI, QELSMTP.INI, QELMCI.INI, QELPAGE.INI\n"
    "              without QEL3.INI, the first of these found: a connector installation\n"
    "  QELMBRG.BAT written at every start for the MS Mail bridge\n"
    "  QEL3.HLP    the help file; its pages, which a browser shows, are HELP\\*.HTM beside it\n"
    "\n"
    "Environment:\n"
    "  QEL_DRIVES       the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n"
    "  QEL_UNATTENDED   1: message boxes go to standard error and take their default button\n"
    "  QEL_HELP_VIEWER  the command that shows a page of the help (default xdg-open)\n"
    "  QEL_WINE         the Wine that runs the Windows modules (default wine on PATH)\n"
    "  QT_QPA_PLATFORM  the Qt platform (offscreen where there is no desktop)\n"
    "\n"
    "Exit status:\n"
    "  0        the window was closed, or the program ended after launching at start-up\n"
    "  N        an I/O error N while the window was made (the box \"I/O error N\")\n";

}  // namespace

int main(int argc, char** argv) {
  if (plat::AnswerInfoRequest(argc, argv, {kUsage, kLaunchVersionText})) return 0;
  plat::GuiApplication application(argc, argv);
  application.SetTitle("QEL StartDeck");
  application.SetHelpFile("QEL3.HLP");
  application.SetIcon("qel-launch");
  std::unique_ptr<TLaunchForm> form;
  return application.Run([&] {
    form = std::make_unique<TLaunchForm>(application.Parameters());
    if (!application.Terminated()) form->show();
  });
}
