#include "app/artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "actions/program_icon.h"
#include "common/sharp_pictures.h"

namespace vr::app {
namespace {

// The tile's base colour, from which its shading and outline are derived, and its sign in UTF-8.
struct Look {
  QColor fill;
  const char* glyph;
};

Look look_of(Art art) {
  switch (art) {
    case Art::CreateList:
      return {QColor(46, 125, 50), "+"};
    case Art::StartSearch:
      return {QColor(21, 101, 192), "?"};
    case Art::OpenSaved:
      return {QColor(239, 160, 0), "O"};
    case Art::SaveList:
      return {QColor(0, 121, 107), "S"};
    case Art::Settings:
      return {QColor(96, 96, 96), "*"};
    case Art::AddFolder:
      return {QColor(104, 159, 56), "F"};
    case Art::Undo:
      return {QColor(121, 85, 72), "<"};
    case Art::Recovery:
      return {QColor(142, 36, 170), "R"};
    case Art::JunkReport:
      return {QColor(106, 27, 154), "J"};
    case Art::Reload:
      return {QColor(2, 136, 209), "L"};
    case Art::Clear:
      return {QColor(158, 158, 158), "C"};
    case Art::CopyFile:
      return {QColor(0, 150, 136), "K"};
    case Art::DeleteFile:
      return {QColor(198, 40, 40), "X"};
    case Art::RemoveRow:
      return {QColor(230, 81, 0), "-"};
    case Art::FileInfo:
      return {QColor(57, 73, 171), "i"};
    case Art::Help:
      return {QColor(30, 136, 229), "H"};
    case Art::About:
      return {QColor(84, 110, 122), "A"};
    case Art::Exit:
      return {QColor(183, 28, 28), "E"};
    case Art::Stop:
      return {QColor(211, 47, 47), "■"};
  }
  // The switch has no default, so a compiler can warn when a new Art lacks a case; this line
  // serves only values outside the enumeration.
  return {Qt::gray, ""};
}

// The freedesktop names of the picture, the best first: full-colour themes such as Tango lack a few
// of the newer names.
std::vector<const char*> theme_names(Art art) {
  switch (art) {
    case Art::CreateList:
      return {"document-new"};
    case Art::StartSearch:
      return {"system-search", "edit-find"};
    case Art::OpenSaved:
      return {"document-open"};
    case Art::SaveList:
      return {"document-save"};
    case Art::Settings:
      return {"preferences-system"};
    case Art::AddFolder:
      return {"list-add"};
    case Art::Undo:
      return {"edit-undo"};
    case Art::Recovery:
      return {"document-revert", "mail-mark-not-junk"};
    case Art::JunkReport:
      return {"user-trash"};
    case Art::Reload:
      return {"view-refresh"};
    case Art::Clear:
      return {"edit-clear"};
    case Art::CopyFile:
      return {"edit-copy"};
    case Art::DeleteFile:
      return {"edit-delete"};
    case Art::RemoveRow:
      return {"list-remove"};
    case Art::FileInfo:
      return {"document-properties"};
    case Art::Help:
      return {"help-contents", "help-browser"};
    case Art::About:
      return {"help-about", "dialog-information"};
    case Art::Exit:
      return {"application-exit", "system-log-out"};
    case Art::Stop:
      return {"process-stop"};
  }
  // An empty list makes icon() go straight to the drawn tile.
  return {};
}

// A theme counts as installed when a search folder holds a subfolder of its name with an
// index.theme in it.
bool theme_installed(const QString& name) {
  for (const QString& folder : QIcon::themeSearchPaths()) {
    if (QFileInfo::exists(QDir(folder).filePath(name + "/index.theme"))) return true;
  }
  return false;
}

// Without a desktop that names its theme (a bare X server), or with a theme of grey symbolic
// pictures, a full-colour theme where one is installed: its disabled pictures are plainly lighter.
void choose_icon_theme() {
  static bool chosen = false;
  if (chosen) return;
  // Set before the checks, so the decision is final for the whole run even when no better theme is
  // found.
  chosen = true;
  const QString current = QIcon::themeName();
  // A desktop's own full-colour choice is kept: with breeze named, nothing changes.
  if (!current.isEmpty() && current != "hicolor" && current != "Adwaita") return;
  // Adwaita comes last, so it is taken only when none of the others is there, and is still
  // preferred to hicolor or no theme.
  for (const char* full_colour : {"Tango", "oxygen", "breeze", "Adwaita"}) {
    if (theme_installed(full_colour)) {
      QIcon::setThemeName(full_colour);
      return;
    }
  }
}

// The picture drawn faint: an unavailable command reads as such whatever its picture's colours.
QPixmap faint(const QPixmap& picture) {
  QPixmap out(picture.size());
  // Both pictures need the same ratio, or the drawing below would be scaled: 32 pixels at ratio 2
  // span 16 units in each. The fill matters as well, since a new pixmap starts with undefined
  // content.
  out.setDevicePixelRatio(picture.devicePixelRatio());
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setOpacity(0.3);
  p.drawPixmap(0, 0, picture);
  return out;
}

// A picture whose disabled form is the normal one drawn faint, at whatever size and scale it is
// asked for.
class FaintWhenDisabled : public QIconEngine {
 public:
  explicit FaintWhenDisabled(QIcon normal) : normal_(std::move(normal)) {}
  QIconEngine* clone() const override { return new FaintWhenDisabled(normal_); }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    // The faint form has the size of the normal picture, so the normal mode answers for every
    // mode.
    return normal_.actualSize(size, QIcon::Normal, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // For the disabled mode the normal picture is fetched and then faded, so the theme's or
    // style's own greying is not added on top. Other modes pass through unchanged.
    const QIcon::Mode drawn = mode == QIcon::Disabled ? QIcon::Normal : mode;
    const QPixmap picture = normal_.pixmap(size, scale, drawn, state);
    return mode == QIcon::Disabled ? faint(picture) : picture;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
  }

 private:
  QIcon normal_;
};

// The program's own icon at all its sizes, drawn when a picture of it is first asked for (a window
// system that shows no window icon never asks); it answers as the icon holding those pictures.
class DrawnWhenAsked : public QIconEngine {
 public:
  // The copy takes along the pictures drawn so far, which QIcon shares; a copy made before the
  // first request draws its own later.
  QIconEngine* clone() const override { return new DrawnWhenAsked(*this); }
  // Answered without drawing. Were it to report null until the pictures exist, the icon would be
  // taken for empty and might never be asked for one.
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    // The pictures are added for the normal mode and the off state only, so no sizes are listed
    // for others.
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (const int side : actions::kProgramIconSizes) sizes.append(QSize(side, side));
    return sizes;
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Asks for the real pixmap, so a question about the size alone already causes the drawing.
    return pixmap(size, mode, state).size();
  }
  // At a scale of 1 the pictures' icon gives its pixmap as it is, so every size here is in pixels.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return drawn().pixmap(size, 1.0, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
  }

 private:
  const QIcon& drawn() {
    // The empty icon itself marks that nothing is drawn yet; the first added pixmap ends that
    // state, and later calls return at once.
    if (drawn_.isNull()) {
      for (const int side : actions::kProgramIconSizes) {
        drawn_.addPixmap(QPixmap::fromImage(actions::program_icon_picture(side)));
      }
    }
    return drawn_;
  }

  QIcon drawn_;
};

void draw_icon_on(QPainter& p, Art art, int size) {
  const Look look = look_of(art);
  const QRectF box(1, 1, size - 2, size - 2);
  QLinearGradient shade(box.topLeft(), box.bottomRight());
  shade.setColorAt(0, look.fill.lighter(140));
  shade.setColorAt(1, look.fill);
  p.setPen(QPen(look.fill.darker(150), 1));
  p.setBrush(shade);
  p.drawRoundedRect(box, size / 5.0, size / 5.0);
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(size * 3 / 5);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, QString::fromUtf8(look.glyph));
}

// The picture of the given logical side at the device pixel ratio.
QPixmap draw_icon(Art art, int size, qreal ratio) {
  return drawn_picture(QSize(size, size), ratio, [art, size](QPainter& p) { draw_icon_on(p, art, size); });
}

// The program's own picture, drawn at whatever size and scale it is asked for; its disabled form
// drawn faint.
class DrawnIcon : public QIconEngine {
 public:
  DrawnIcon(Art art, int size) : art_(art), size_(size) {}
  QIconEngine* clone() const override { return new DrawnIcon(art_, size_); }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(size_, size_)}; }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // Asked in device pixels at a scale: drawn at the logical side so the lines keep their weight.
    const int side = std::max(1, int(std::min(size.width(), size.height()) / scale));
    const QPixmap picture = draw_icon(art_, side, scale);
    return mode == QIcon::Disabled ? faint(picture) : picture;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
  }

 private:
  Art art_;
  int size_;
};

void draw_splash(QPainter& p, int width, int height) {
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(18, 42, 88));
  sky.setColorAt(1, QColor(64, 120, 180));
  p.fillRect(QRect(0, 0, width, height), sky);

  // Two overlapping sheets: a file and its copy.
  auto sheet = [&](QPointF at, QColor color) {
    QPainterPath path;
    path.moveTo(at);
    path.lineTo(at + QPointF(110, 0));
    path.lineTo(at + QPointF(140, 30));
    path.lineTo(at + QPointF(140, 170));
    path.lineTo(at + QPointF(0, 170));
    path.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 40), 2));
    p.setBrush(color);
    p.drawPath(path);
    p.setPen(QPen(QColor(120, 130, 150), 2));
    for (int line = 0; line < 6; ++line) {
      const double y = at.y() + 50 + line * 18;
      p.drawLine(QPointF(at.x() + 18, y), QPointF(at.x() + 122, y));
    }
  };
  sheet(QPointF(width / 2.0 - 120, 90), QColor(250, 250, 245));
  sheet(QPointF(width / 2.0 - 40, 130), QColor(255, 247, 234));

  QFont title("DejaVu Sans");
  title.setBold(true);
  title.setPixelSize(44);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 320, width, 56), Qt::AlignCenter, "Vantorel");
  QFont version("DejaVu Sans");
  version.setPixelSize(16);
  p.setFont(version);
  p.setPen(QColor(220, 230, 245));
  p.drawText(QRect(0, 372, width, 24), Qt::AlignCenter, "5.1 - Final Version");
  p.setPen(QPen(QColor(255, 255, 255, 120), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, width, height).adjusted(0, 0, -1, -1));
}

}  // namespace

// The first name the theme knows wins. size matters only for the drawn tile, as a theme icon is
// asked for its size when it is shown.
QIcon icon(Art art, int size) {
  choose_icon_theme();
  for (const char* name : theme_names(art)) {
    if (QIcon::hasThemeIcon(name)) return QIcon(new FaintWhenDisabled(QIcon::fromTheme(name)));
  }
  return drawn_icon(art, size);
}

QIcon drawn_icon(Art art, int size) { return QIcon(new DrawnIcon(art, size)); }

QIcon program_icon() {
  // Has to come before the lookup, which is made in the theme in force at that moment.
  choose_icon_theme();
  if (QIcon::hasThemeIcon("vantorel")) return QIcon::fromTheme("vantorel");
  return QIcon(new DrawnWhenAsked);
}

QPixmap splash_picture(int width, int height, qreal ratio) {
  return drawn_picture(QSize(width, height), ratio,
                       [width, height](QPainter& p) { draw_splash(p, width, height); });
}

}  // namespace vr::app
