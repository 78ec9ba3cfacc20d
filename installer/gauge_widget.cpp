/*
 * Draws the gauge and holds back needless repaints: Changed compares the new percentage and bar
 * width with those of the last request, and paintEvent draws from the current values.
 */
#include "installer/gauge_widget.h"

#include <QPainter>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

int TGauge::BarWidth() const {
  const int inner = width() - 2;
  // The frame takes one pixel on each side: a widget 202 wide has 200 to fill, and progress 25 of
  // 100 gives a bar of 50.
  return MaxValue() <= 0 ? inner : static_cast<int>(Progress() * inner / MaxValue());
}

void TGauge::Changed() {
  const int percent = PercentDone();
  const int bar = BarWidth();
  if (percent == paintedPercent_ && bar == paintedBar_) return;
  paintedPercent_ = percent;
  paintedBar_ = bar;
  update();
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), Qt::black);
  painter.fillRect(inner, Qt::white);
  const QRect bar(inner.left(), inner.top(), BarWidth(), inner.height());
  painter.fillRect(bar, Qt::red);
  const QString figure = QString::number(PercentDone()) + "%";
  // The figure in black on the white, in white where the bar lies under it.
  painter.setPen(Qt::black);
  painter.drawText(inner, Qt::AlignCenter, figure);
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(inner, Qt::AlignCenter, figure);
}
