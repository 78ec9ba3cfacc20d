/*
 * Places a form by its outer frame, and leaves it where it is when there is no screen.
 */
#include "platform/qt/qt_forms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace plat {

void CenterOnScreen(QWidget& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = form.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  // For a window, move() sets the corner of the frame, not of the area inside.
  form.move(frame.topLeft());
}

}  // namespace plat
