// SETUP: run from the distribution medium, it copies the installer into the
// Windows directory and starts it there.
#include <memory>

#include "common/proc_variant.h"
#include "common/version_resources.h"
#include "platform/qt/qt_application.h"
#include "setup/main1.h"

QEL_EMBED_VERSION_RESOURCE(kSetupVersionText);

int main(int argc, char** argv) {
  if (PrintVersionIfAsked(argc, argv, kSetupVersionText)) return 0;
  SetProcVariant(ProcVariant::kSetup);
  plat::GuiApplication application(argc, argv);
  application.SetTitle("SETUP");
  std::unique_ptr<TMainSetupForm> form;
  return application.Run([&] {
    form = std::make_unique<TMainSetupForm>();
    if (!application.Terminated()) form->show();
  });
}
