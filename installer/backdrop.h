// The backdrop of the installer's main window: a colour gradient over the
// whole window, running downwards from red.
#pragma once

#include <QColor>
#include <QWidget>

class TGradientBackdrop : public QWidget {
  Q_OBJECT

 public:
  explicit TGradientBackdrop(QWidget* parent = nullptr);

  QColor StartColor = QColor(255, 0, 0);
  QColor EndColor = QColor(0, 0, 0);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
