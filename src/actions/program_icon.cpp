/*
 * Draws the program icon as vector shapes in fixed design coordinates and scales them to the side
 * asked for. program_icon_picture runs the drawing on a transparent image, while draw_program_icon
 * also serves other painters, such as one writing SVG.
 */
#include "actions/program_icon.h"

#include <QColor>
#include <QPen>
#include <QPolygonF>
#include <algorithm>

namespace vr::actions {

QPainterPath folded_sheet(QRectF area, qreal fold) {
  QPainterPath path;
  path.moveTo(area.topLeft());
  path.lineTo(area.right() - fold, area.top());
  path.lineTo(area.right(), area.top() + fold);
  path.lineTo(area.bottomRight());
  path.lineTo(area.bottomLeft());
  path.closeSubpath();
  return path;
}

// A file and its copy with a check mark. Small sizes leave the text lines out and keep the
// outlines a pixel wide.
void draw_program_icon(QPainter& painter, qreal side) {
  const qreal scale = side / kProgramIconDesign;
  painter.setRenderHint(QPainter::Antialiasing);
  // Multiplies the painter's transform and does not restore it, so a caller that draws on must
  // save and restore the painter itself.
  painter.scale(scale, scale);
  // In design units: at scale 0.0625 the width is 1.2 / 0.0625 = 19.2, which is 1.2 pixels on
  // screen; at scale 0.5 it is 8, or 4 pixels.
  const qreal outline = std::max<qreal>(8, 1.2 / scale);
  const bool detailed = side >= 32;
  const auto draw = [&](QRectF area, QColor colour) {
    const qreal fold = area.width() * 0.3;
    painter.setPen(QPen(colour, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(folded_sheet(area, fold));
    QPainterPath corner;
    corner.moveTo(area.right() - fold, area.top());
    corner.lineTo(area.right() - fold, area.top() + fold);
    corner.lineTo(area.right(), area.top() + fold);
    corner.closeSubpath();
    painter.setBrush(colour.lighter(150));
    painter.drawPath(corner);
    if (!detailed) return;
    painter.setPen(QPen(colour.lighter(140), 10, Qt::SolidLine, Qt::RoundCap));
    // The first sheet has a fold of 40.8, so its lines stand at 76.8, 102.8, 128.8 and 154.8,
    // ending before 168.
    for (qreal y = area.top() + fold + 24; y < area.bottom() - 20; y += 26) {
      painter.drawLine(QPointF(area.left() + 22, y), QPointF(area.right() - 22, y));
    }
  };
  draw(QRectF(28, 12, 136, 176), QColor(30, 80, 170));
  draw(QRectF(92, 68, 136, 176), QColor(200, 60, 20));
  // The check mark on a round badge at the copy's foot.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 120, 40));
  painter.drawEllipse(QPointF(92, 188), 60, 60);
  painter.setPen(QPen(Qt::white, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(QPolygonF({QPointF(64, 190), QPointF(84, 212), QPointF(122, 164)}));
}

QImage program_icon_picture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  draw_program_icon(painter, side);
  return image;
}

}  // namespace vr::actions
