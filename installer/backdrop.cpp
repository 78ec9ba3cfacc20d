/*
 * Fills the whole widget with a vertical gradient, rebuilt from the current height and colours at
 * each paint event.
 */
#include "installer/backdrop.h"

#include <QLinearGradient>
#include <QPainter>

TGradientBackdrop::TGradientBackdrop(QWidget* parent) : QWidget(parent) {}

void TGradientBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, StartColor);
  gradient.setColorAt(1, EndColor);
  painter.fillRect(rect(), gradient);
}
