// What the form library does for every form and Qt leaves to the program:
// controls placed from the form's table, a form placed with the window
// manager's frame counted, read-only edit fields that look it.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace plat {

// The form library's modal results, as a dialog's exec() gives them back.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// One row of a form's table of controls, as the designer placed it.
struct ControlPlace {
  QWidget* control;
  const char* name;  // its designer name, also its objectName
  QRect geometry;    // in its parent's client area
};

// Names and places the controls, so that a form reads like its table.
void PlaceControls(std::initializer_list<ControlPlace> controls);

// The window manager's frame around a top-level window: the window's own
// once it has been framed; before that, that of a framed window of the
// program, since one window manager frames the windows of a program alike.
QMargins FrameMargins(const QWidget& window);
// The window's outer rectangle, frame included, as it is or will be.
QRect OuterGeometry(const QWidget& window);

// Places a window with place() now and again whenever the window manager's
// frame around it changes, above all when it first frames the window after
// it is shown: a place computed from the outer size (a corner, the centre)
// then holds with the real frame. A move by the user changes no frame and
// is kept.
void KeepPlaced(QWidget& window, std::function<void()> place);

// A form "centred on the screen": its frame in the middle of the primary
// screen's free area.
void CenterOnScreen(QWidget& form);

// Makes an edit field read-only and shows it so, as Windows does: on the
// face colour of the dialog instead of the colour of a field one types in.
void ShowReadOnly(QLineEdit& field);

}  // namespace plat
