#include "launcher/speed_button_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

constexpr int kGlyphSize = 16;
constexpr int kScale = 4;  // drawn large and scaled down, for smooth edges at 16 pixels

// The enabled image, and the disabled one made from it: grey and faint.
QIcon SpeedButtonImage(const std::function<void(QPainter&)>& draw) {
  QImage image(kGlyphSize * kScale, kGlyphSize * kScale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    draw(painter);
  }
  const QImage enabled = image.scaled(kGlyphSize, kGlyphSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage disabled = enabled.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < disabled.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(disabled.scanLine(y));
    for (int x = 0; x < disabled.width(); ++x) {
      const int grey = 96 + qGray(line[x]) / 3;
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
    }
  }
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(enabled), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
  return icon;
}

}  // namespace

QIcon PropertiesImage() {
  return SpeedButtonImage([](QPainter& p) {
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(2.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0, 70, 200), 1.4));
    for (const double y : {5.5, 8.0, 10.5, 13.0}) p.drawLine(QPointF(4.5, y), QPointF(y < 6 ? 9.0 : 11.5, y));
  });
}

QIcon LaunchImage() {
  return SpeedButtonImage([](QPainter& p) {
    const QPointF arrow[] = {{3.0, 1.5}, {14.0, 8.0}, {3.0, 14.5}};
    p.setPen(QPen(QColor(0, 90, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(40, 170, 40));
    p.drawPolygon(arrow, 3);
  });
}

QIcon AbortImage() {
  return SpeedButtonImage([](QPainter& p) {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
      const double angle = (22.5 + 45.0 * i) * M_PI / 180.0;
      octagon << QPointF(8.0 + 6.8 * std::cos(angle), 8.0 + 6.8 * std::sin(angle));
    }
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    p.drawPolygon(octagon);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4.5, 8.0), QPointF(11.5, 8.0));
  });
}
