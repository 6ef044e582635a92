// Draws the program's pictures into a folder: one picture per file type ("TXT.jpg") and
// "About.jpg"; with --icons, the program's icon in the hicolor theme's layout. Run at build
// time; the pictures are this program's own.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "actions/file_info.h"

namespace {

constexpr QSize kTypeSize(96, 136);
constexpr QSize kAboutSize(240, 340);
constexpr int kJpegQuality = 90;
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr qreal kIconDesign = 256;  // the icon is drawn on a square of this side, then scaled

struct Family {
  std::initializer_list<std::string_view> types;
  QColor colour;
};

// Related types share a colour.
const Family kFamilies[] = {
    {{"arj", "cab", "rar", "zip", "pkg"}, QColor(196, 120, 30)},
    {{"asf", "avi", "divx", "mov", "mp3", "mpeg", "mpg", "wav", "acm"}, QColor(150, 40, 150)},
    {{"bat", "bin", "bpl", "cmd", "com", "cpl", "dll", "exe", "ocx", "scr", "sys", "vxd", "x32", "ax", "ms",
      "obj"},
     QColor(170, 30, 30)},
    {{"doc", "dot", "pdf", "wri", "xls", "txt", "log", "diz", "hlp", "chm", "gid"}, QColor(30, 80, 170)},
    {{"htm", "html", "css", "url", "java", "class", "pas"}, QColor(20, 130, 110)},
    {{"cfg", "inf", "ini", "dat", "data", "db", "key", "nls", "res", "sav", "cat", "pif"},
     QColor(90, 100, 110)},
    {{"cur", "ani", "pcx", "pic", "wmf", "gif"}, QColor(40, 140, 40)},
    {{"bak", "old", "tmp"}, QColor(140, 120, 90)},
    {{"vrl"}, QColor(200, 60, 20)},
};

QColor colour_of(std::string_view type) {
  for (const Family& family : kFamilies) {
    for (std::string_view member : family.types) {
      if (member == type) return family.colour;
    }
  }
  return QColor(60, 60, 60);
}

// A sheet with a folded corner.
QPainterPath sheet(QRectF area, qreal fold) {
  QPainterPath path;
  path.moveTo(area.topLeft());
  path.lineTo(area.right() - fold, area.top());
  path.lineTo(area.right(), area.top() + fold);
  path.lineTo(area.bottomRight());
  path.lineTo(area.bottomLeft());
  path.closeSubpath();
  return path;
}

void draw_sheet(QPainter& painter, QRectF area, qreal fold, QColor colour) {
  painter.setPen(QPen(colour.darker(150), 2));
  painter.setBrush(Qt::white);
  painter.drawPath(sheet(area, fold));
  QPainterPath corner;
  corner.moveTo(area.right() - fold, area.top());
  corner.lineTo(area.right() - fold, area.top() + fold);
  corner.lineTo(area.right(), area.top() + fold);
  corner.closeSubpath();
  painter.setBrush(colour.lighter(160));
  painter.drawPath(corner);
}

QImage type_picture(std::string_view type) {
  QImage image(kTypeSize, QImage::Format_RGB32);
  image.fill(QColor(255, 247, 234));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = colour_of(type);
  const QRectF page(10, 8, 76, 104);
  draw_sheet(painter, page, 18, colour);

  // Text lines on the sheet, and the band with the type.
  painter.setPen(QPen(colour.lighter(150), 2));
  for (int y = 34; y <= 54; y += 7) painter.drawLine(QPointF(18, y), QPointF(76, y));
  const QRectF band(4, 64, 88, 28);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(band, 5, 5);

  const QString caption = QString::fromStdString(std::string(type)).toUpper();
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(caption.size() <= 3 ? 18 : caption.size() == 4 ? 15 : 13);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(band, Qt::AlignCenter, caption);

  painter.setPen(colour.darker(130));
  font.setPixelSize(10);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(QRectF(0, 116, 96, 16), Qt::AlignCenter, "." + caption.toLower());
  return image;
}

QImage about_picture() {
  QImage image(kAboutSize, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kAboutSize.height());
  sky.setColorAt(0, QColor(40, 70, 140));
  sky.setColorAt(1, QColor(255, 247, 234));
  painter.fillRect(image.rect(), sky);

  // Two equal sheets, one behind the other: a file and its copy.
  draw_sheet(painter, QRectF(52, 60, 100, 136), 24, QColor(30, 80, 170));
  draw_sheet(painter, QRectF(88, 96, 100, 136), 24, QColor(200, 60, 20));
  painter.setPen(QPen(QColor(200, 60, 20).lighter(140), 3));
  for (int y = 136; y <= 196; y += 12) painter.drawLine(QPointF(100, y), QPointF(170, y));
  painter.setPen(QPen(QColor(40, 120, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(112, 176), QPointF(132, 196), QPointF(172, 150)}));

  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(30);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 10, kAboutSize.width(), 40), Qt::AlignCenter, "Vantorel");
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(QColor(40, 70, 140));
  painter.drawText(QRectF(0, 290, kAboutSize.width(), 30), Qt::AlignCenter, "5.1");
  return image;
}

// The program's icon, on a square of kIconDesign scaled to `side` pixels: a file and its copy
// with a check mark. Small sizes leave the text lines out and keep the outlines a pixel wide.
void draw_program_icon(QPainter& painter, qreal side) {
  const qreal scale = side / kIconDesign;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  const qreal outline = std::max<qreal>(8, 1.2 / scale);
  const bool detailed = side >= 32;
  const auto draw = [&](QRectF area, QColor colour) {
    const qreal fold = area.width() * 0.3;
    painter.setPen(QPen(colour, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet(area, fold));
    QPainterPath corner;
    corner.moveTo(area.right() - fold, area.top());
    corner.lineTo(area.right() - fold, area.top() + fold);
    corner.lineTo(area.right(), area.top() + fold);
    corner.closeSubpath();
    painter.setBrush(colour.lighter(150));
    painter.drawPath(corner);
    if (!detailed) return;
    painter.setPen(QPen(colour.lighter(140), 10, Qt::SolidLine, Qt::RoundCap));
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

QImage icon_picture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  draw_program_icon(painter, side);
  return image;
}

bool save_icons(const QDir& theme) {
  bool written = true;
  for (int side : kIconSizes) {
    const QString folder = QString("%1x%1/apps").arg(side);
    const QString path = theme.filePath(folder + "/vantorel.png");
    const bool saved = theme.mkpath(folder) && icon_picture(side).save(path, "PNG");
    if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    written = saved && written;
  }
  if (!theme.mkpath("scalable/apps")) return false;
  QSvgGenerator svg;
  svg.setFileName(theme.filePath("scalable/apps/vantorel.svg"));
  svg.setSize(QSize(kIconDesign, kIconDesign));
  svg.setViewBox(QRectF(0, 0, kIconDesign, kIconDesign));
  svg.setTitle("Vantorel");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  draw_program_icon(painter, kIconDesign);
  return painter.end() && written;
}

bool save(const QImage& image, const QString& path) {
  if (image.save(path, "JPG", kJpegQuality)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool icons = argc == 3 && std::string_view(argv[1]) == "--icons";
  if (argc != 2 && !icons) {
    std::fprintf(stderr, "usage: %s [--icons] FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;
  if (icons) return save_icons(folder) ? 0 : 1;
  bool written = save(about_picture(), folder.filePath("About.jpg"));
  for (std::string_view type : vr::actions::picture_types()) {
    const QString name = QString::fromStdString(std::string(type)).toUpper() + ".jpg";
    written = save(type_picture(type), folder.filePath(name)) && written;
  }
  return written ? 0 : 1;
}
