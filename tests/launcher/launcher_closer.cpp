// Test helper: the launcher's closing step, again and again, as an operator
// who opens the launcher and closes it: the real main window over the
// installation in the current directory, on the offscreen platform, moved
// and resized, a row unchecked in turn, and closed from its menu (Exit),
// which writes [Launch] XYWH and NotChecked into the INI file. COUNT times,
// then it says "done". A run-time error shows as the launcher shows it: the
// box "I/O error N", on standard error (unattended).
#include <QCoreApplication>
#include <QListWidget>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "launcher/main_form.h"
#include "platform/qt/qt_application.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QEL_UNATTENDED", "1", 1);
  plat::GuiApplication application(argc, argv);
  application.SetTitle("QEL StartDeck");
  const int count = application.Parameters().empty() ? 1 : std::atoi(application.Parameters()[0].c_str());
  return application.Run([&] {
    for (int i = 0; i < count; ++i) {
      TLaunchForm form({});
      form.show();
      QCoreApplication::processEvents();
      form.move(10 + i, 20 + i);
      form.resize(300 + i, 200 + i);
      if (const int rows = form.CheckListBox1->count(); rows > 0)
        form.CheckListBox1->item(i % rows)->setCheckState(Qt::Unchecked);
      form.Exit1->trigger();
    }
    std::cout << "done" << std::endl;
    application.Terminate(0);
  });
}
