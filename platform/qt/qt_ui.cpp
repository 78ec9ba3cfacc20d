#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QCursor>

namespace plat {

QtUi::~QtUi() { SetBusyCursor(false); }

void QtUi::Beep() { QApplication::beep(); }

void QtUi::SetBusyCursor(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else QApplication::restoreOverrideCursor();
}

// The help file is no format a Qt widget can show: the viewer of the host does.
bool QtUi::ShowHelp(const std::string& hostHelpFile, int context) { return RunHelpViewer(hostHelpFile, context); }

}  // namespace plat
