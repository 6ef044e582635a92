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
#include "actions/program_icon.h"

namespace {

// Drawn at twice the size they are shown at, so a scaled desktop shows them sharp.
constexpr int kScale = 2;
// The same size as the picture box of the file information window, so a type picture keeps its
// proportions there. The stored image is 192 by 272 pixels.
constexpr QSize kTypeSize(96, 136);
// The about window's client area, which the picture fills.
constexpr QSize kAboutSize(359, 503);
// The drawing of the about picture, in its own units, scaled to fill the window.
constexpr QSizeF kAboutDrawing(240, 340);
constexpr int kJpegQuality = 90;

// The list does not own its strings' array; that array lives as long as kFamilies only because the
// table is a static aggregate filled by braces. A constructor taking the list would leave it
// dangling.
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

// The comparison is exact, so the type must be in lower case. The first family that holds it wins,
// and a type in none of them, such as "jpg", gets dark grey.
QColor colour_of(std::string_view type) {
  for (const Family& family : kFamilies) {
    for (std::string_view member : family.types) {
      if (member == type) return family.colour;
    }
  }
  return QColor(60, 60, 60);
}

// Draws a page with its top right corner turned down. For the area (10, 8, 76, 104) and a fold of
// 18 the corner is the triangle (68, 8), (68, 26), (86, 26), drawn over the sheet. The painter's
// pen and brush stay changed, so callers set their own afterwards.
void draw_sheet(QPainter& painter, QRectF area, qreal fold, QColor colour) {
  painter.setPen(QPen(colour.darker(150), 2));
  painter.setBrush(Qt::white);
  painter.drawPath(vr::actions::folded_sheet(area, fold));
  QPainterPath corner;
  corner.moveTo(area.right() - fold, area.top());
  corner.lineTo(area.right() - fold, area.top() + fold);
  corner.lineTo(area.right(), area.top() + fold);
  corner.closeSubpath();
  painter.setBrush(colour.lighter(160));
  painter.drawPath(corner);
}

// Returns the drawn image, unlike vr::actions::type_picture, which gives a path. All coordinates
// below are in the 96 by 136 units of kTypeSize; the painter's scale doubles them.
QImage type_picture(std::string_view type) {
  QImage image(kTypeSize * kScale, QImage::Format_RGB32);
  image.fill(QColor(255, 247, 234));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kScale, kScale);
  const QColor colour = colour_of(type);
  const QRectF page(10, 8, 76, 104);
  draw_sheet(painter, page, 18, colour);

  // Text lines on the sheet, and the band with the type.
  painter.setPen(QPen(colour.lighter(150), 2));
  // Three lines, at 34, 41 and 48: below the fold, which ends at 26, and above the band, which
  // starts at 64.
  for (int y = 34; y <= 54; y += 7) painter.drawLine(QPointF(18, y), QPointF(76, y));
  // Runs from 4 to 92, so it stands out 6 units on each side of the sheet.
  const QRectF band(4, 64, 88, 28);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(band, 5, 5);

  const QString caption = QString::fromStdString(std::string(type)).toUpper();
  QFont font("DejaVu Sans");
  font.setBold(true);
  // Longer names get smaller letters to fit the band: "TXT" 18, "HTML" 15, "CLASS" 13.
  font.setPixelSize(caption.size() <= 3 ? 18 : caption.size() == 4 ? 15 : 13);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(band, Qt::AlignCenter, caption);

  painter.setPen(colour.darker(130));
  font.setPixelSize(10);
  font.setBold(false);
  painter.setFont(font);
  // The strip starts at 116, just below the sheet's lower edge at 112.
  painter.drawText(QRectF(0, 116, 96, 16), Qt::AlignCenter, "." + caption.toLower());
  return image;
}

QImage about_picture() {
  QImage image(kAboutSize * kScale, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The two factors differ slightly, 718 / 240 = 2.99 and 1006 / 340 = 2.96, so the drawing fills
  // the image with a stretch of about one percent.
  painter.scale(image.width() / kAboutDrawing.width(), image.height() / kAboutDrawing.height());
  QLinearGradient sky(0, 0, 0, kAboutDrawing.height());
  sky.setColorAt(0, QColor(40, 70, 140));
  sky.setColorAt(1, QColor(255, 247, 234));
  painter.fillRect(QRectF(QPointF(0, 0), kAboutDrawing), sky);

  // Two equal sheets, one behind the other: a file and its copy.
  draw_sheet(painter, QRectF(52, 60, 100, 136), 24, QColor(30, 80, 170));
  // Drawn second and shifted by 36 both ways, so it covers part of the first sheet. The lines and
  // the tick that follow lie on this one.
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
  painter.drawText(QRectF(0, 10, kAboutDrawing.width(), 40), Qt::AlignCenter, "Vantorel");
  // The version above the window's close button, with a gap (the button stands at the foot).
  font.setPixelSize(16);
  // The painter holds its own copy of the font, so a changed size takes effect only when the font
  // is set again.
  painter.setFont(font);
  painter.setPen(QColor(40, 70, 140));
  // The version is a literal and has to be changed here by hand. The strip from 252 to 282 lands
  // at about 373 to 417 of the window's 503 pixels.
  painter.drawText(QRectF(0, 252, kAboutDrawing.width(), 30), Qt::AlignCenter, "5.1");
  return image;
}

// A size that fails is reported and the loop goes on, so one run names every icon that could not
// be written. The result is true only if all sizes and the SVG succeeded.
bool save_icons(const QDir& theme) {
  bool written = true;
  for (int side : vr::actions::kProgramIconSizes) {
    // Both places of %1 take the same number: a side of 48 gives "48x48/apps".
    const QString folder = QString("%1x%1/apps").arg(side);
    const QString path = theme.filePath(folder + "/vantorel.png");
    const bool saved = theme.mkpath(folder) && vr::actions::program_icon_picture(side).save(path, "PNG");
    if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    written = saved && written;
  }
  if (!theme.mkpath("scalable/apps")) return false;
  QSvgGenerator svg;
  svg.setFileName(theme.filePath("scalable/apps/vantorel.svg"));
  svg.setSize(QSize(vr::actions::kProgramIconDesign, vr::actions::kProgramIconDesign));
  svg.setViewBox(QRectF(0, 0, vr::actions::kProgramIconDesign, vr::actions::kProgramIconDesign));
  svg.setTitle("Vantorel");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  vr::actions::draw_program_icon(painter, vr::actions::kProgramIconDesign);
  // Ending the painter is what completes the SVG, so it stands before the test of the earlier
  // results.
  return painter.end() && written;
}

bool save(const QImage& image, const QString& path) {
  // The format is named, so it does not depend on the path's ending.
  if (image.save(path, "JPG", kJpegQuality)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Needed for drawing text with fonts. It also takes Qt's own arguments, such as -platform, out
  // of argc and argv, so the count is checked after it.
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
    // Upper case with a small ".jpg", the form in which the file information window looks the
    // picture up.
    const QString name = QString::fromStdString(std::string(type)).toUpper() + ".jpg";
    // The save stands before "&& written", so a failed picture does not stop the later ones from
    // being drawn.
    written = save(type_picture(type), folder.filePath(name)) && written;
  }
  return written ? 0 : 1;
}
