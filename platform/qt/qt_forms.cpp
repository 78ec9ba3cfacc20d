#include "platform/qt/qt_forms.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace plat {
namespace {

QMargins OwnFrame(const QWidget& window) {
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Calls the place again when the frame it was computed for has changed: the
// window manager frames a window some time after Qt has shown it, and Qt
// learns the frame with the move that framing makes.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QWidget& window, std::function<void()> place)
      : QObject(&window), window_(window), place_(std::move(place)) {
    window.installEventFilter(this);
    Place();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && !placing_ &&
        OwnFrame(window_) != placedFor_)
      Place();
    return false;
  }

 private:
  void Place() {
    placing_ = true;
    placedFor_ = OwnFrame(window_);
    place_();
    placing_ = false;
  }

  QWidget& window_;
  std::function<void()> place_;
  QMargins placedFor_;
  bool placing_ = false;
};

}  // namespace

void PlaceControls(std::initializer_list<ControlPlace> controls) {
  for (const ControlPlace& c : controls) {
    c.control->setObjectName(c.name);
    c.control->setGeometry(c.geometry);
  }
}

QMargins FrameMargins(const QWidget& window) {
  const QMargins own = OwnFrame(window);
  if (!own.isNull()) return own;
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() && !OwnFrame(*other).isNull()) return OwnFrame(*other);
  return own;
}

// A window's position is that of its frame's corner, framed or not yet.
QRect OuterGeometry(const QWidget& window) { return {window.pos(), window.size().grownBy(FrameMargins(window))}; }

void KeepPlaced(QWidget& window, std::function<void()> place) { new PlaceKeeper(window, std::move(place)); }

void CenterOnScreen(QWidget& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = OuterGeometry(form);
  frame.moveCenter(screen->availableGeometry().center());
  form.move(frame.topLeft());
}

void ShowReadOnly(QLineEdit& field) {
  field.setReadOnly(true);
  QPalette palette = field.palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  field.setPalette(palette);
}

}  // namespace plat
