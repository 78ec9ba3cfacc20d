// SETUP: run from the distribution medium, it copies the installer into the
// Windows directory and starts it there.
#include <memory>

#include "common/proc_variant.h"
#include "common/version_resources.h"
#include "platform/program_info.h"
#include "platform/qt/qt_application.h"
#include "setup/main1.h"

// The macro's argument names the version text that main passes to AnswerInfoRequest.
QEL_EMBED_VERSION_RESOURCE(kSetupVersionText);

namespace {

// The status list mirrors what TMainSetupForm passes to EndProgram, so the two must change
// together. A 2 is ambiguous: the search of the medium and the start of the copy can both give it.
constexpr char kUsage[] =
    "Usage: setup [MEDIUM] [/ANSWERS=FILE]\n"
    "Copies INSTL32.EXE from the distribution medium into C:\\WINDOWS and starts that copy.\n"
    "\n"
    "  MEDIUM          the DOS directory that holds INSTL32.EXE (a parameter with ':'\n"
    "                  second, such as D:\\DISK1); without one, the current directory\n"
    "  /ANSWERS=FILE   install unattended from the answer file FILE (a DOS path, or one\n"
    "                  relative to the current directory): the installer opens no window,\n"
    "                  setup waits for it and ends with its exit status (instl32 --help)\n"
    "\n"
    "Environment:\n"
    "  QEL_DRIVES       the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n"
    "  QEL_UNATTENDED   1: message boxes go to standard error and take their default button\n"
    "  QT_QPA_PLATFORM  the Qt platform (offscreen where there is no desktop)\n"
    "\n"
    "Exit status:\n"
    "  0        the installer was started (with /ANSWERS=: the installation was completed)\n"
    "  2, 3     no INSTL32.EXE on the medium (3: no such directory)\n"
    "  100, ... the copy broke off (101: the disk is full); nothing is started\n"
    "  2, 5, 31 the copy in C:\\WINDOWS could not be started\n"
    "  other    with /ANSWERS=: the installer's exit status (instl32 --help)\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the GUI application exists, so help and version need no desktop.
  if (plat::AnswerInfoRequest(argc, argv, {kUsage, kSetupVersionText})) return 0;
  SetProcVariant(ProcVariant::kSetup);
  plat::GuiApplication application(argc, argv);
  application.SetTitle("SETUP");
  application.SetIcon("qel-setup");
  // Declared after application, so it is destroyed first, as a widget must be; declared outside
  // the lambda, so the window outlives that call.
  std::unique_ptr<TMainSetupForm> form;
  // The constructor may already have ended the program: with INSTL32.EXE missing, say code 2, the
  // form stays hidden, so showEvent never queues FormActivate and nothing is copied.
  return application.Run([&] {
    form = std::make_unique<TMainSetupForm>();
    if (!application.Terminated()) form->show();
  });
}
