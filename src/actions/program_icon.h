#pragma once
// The program's icon, drawn in code: the pictures of the install's icon theme are drawn from it,
// and the windows show it where no installed theme has it.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace vr::actions {

// The sizes the icon is drawn at for the icon theme and the windows.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The icon is drawn on a square of this side, then scaled.
inline constexpr qreal kProgramIconDesign = 256;

// A sheet with a folded top right corner.
QPainterPath folded_sheet(QRectF area, qreal fold);
// The icon on a square of kProgramIconDesign scaled to `side` pixels.
void draw_program_icon(QPainter& painter, qreal side);
// The icon as a picture of side x side pixels on a transparent ground.
QImage program_icon_picture(int side);

}  // namespace vr::actions
