#include "common/gui/dir_dialog.h"

#include <QWidget>

#include "common/gui/inpdir.h"
#include "platform/ui_services.h"

bool TDirDialog::Execute() {
  plat::SetBusyCursor(true);
  if (Directory.empty()) Directory = "C:\\";
  TInpDirectory form(qobject_cast<QWidget*>(parent()));
  // A modal form shows the normal cursor, as the form library's modal loop does.
  plat::SetBusyCursor(false);
  return form.ShowPicker(Title, Directory, HelpContext) == plat::kModalOk;
}
