#pragma once
// Pictures drawn and shown at the screen's device pixel ratio, so a scaled desktop shows them
// sharp instead of a small bitmap blown up.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <functional>

class QPainter;
class QWidget;

namespace vr {

// The device pixel ratio the widget is shown at (the application's before it is shown).
qreal pixel_ratio(const QWidget* widget);

// A picture of the logical size drawn in logical coordinates at the device pixel ratio.
QPixmap drawn_picture(QSize size, qreal ratio, const std::function<void(QPainter&)>& draw);

// The image scaled into the logical box at the device pixel ratio.
QPixmap fitted_picture(const QImage& image, QSize box, qreal ratio, Qt::AspectRatioMode mode);

}  // namespace vr
