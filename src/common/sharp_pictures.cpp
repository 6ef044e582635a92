/*
 * Makes pixmaps of logical size times ratio in device pixels, then tags them with that ratio so
 * they keep their logical size on screen.
 */
#include "common/sharp_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace vr {

qreal pixel_ratio(const QWidget* widget) {
  return widget && widget->isVisible() ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

QPixmap drawn_picture(QSize size, qreal ratio, const std::function<void(QPainter&)>& draw) {
  // Rounded up so no edge is cut: 15 wide at 1.25 gives 18.75, so 19 pixels.
  QPixmap picture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
  // Must precede the painter, which scales its coordinates by this ratio.
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return picture;
}

QPixmap fitted_picture(const QImage& image, QSize box, qreal ratio, Qt::AspectRatioMode mode) {
  const QSize pixels(int(std::round(box.width() * ratio)), int(std::round(box.height() * ratio)));
  QPixmap picture = QPixmap::fromImage(image.scaled(pixels, mode, Qt::SmoothTransformation));
  picture.setDevicePixelRatio(ratio);
  return picture;
}

}  // namespace vr
