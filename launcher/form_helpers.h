// What the launcher's forms share: where its dialogs open, and F1.
#pragma once

#include <QKeyEvent>
#include <QWidget>

#include "platform/qt/qt_application.h"

// 10 pixels right of and below the top-left corner of the main window.
inline void PlaceBesideMainWindow(QWidget& dialog, const QWidget* mainWindow) {
  if (mainWindow != nullptr) dialog.move(mainWindow->pos() + QPoint(10, 10));
}

// F1 opens the application's help file at the form's context; true when
// the key was F1.
inline bool OpenHelpOnF1(const QKeyEvent& event, int helpContext) {
  if (!event.matches(QKeySequence::HelpContents)) return false;
  if (const plat::GuiApplication* app = plat::GuiApplication::Instance()) app->HelpContext(helpContext);
  return true;
}
