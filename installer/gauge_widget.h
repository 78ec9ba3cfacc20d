// The copy window's gauge on the screen: a red bar over a white field with
// the percentage in the middle. The copy moves it on every block of 2048
// bytes; it asks for a repaint only when the bar or the figure would change.
#pragma once

#include <QWidget>

#include "installer/gauge.h"

class TGauge : public QWidget, public Gauge {
  Q_OBJECT

 public:
  explicit TGauge(QWidget* parent = nullptr);

 protected:
  void Changed() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int BarWidth() const;

  int paintedPercent_ = -1;
  int paintedBar_ = -1;
};
