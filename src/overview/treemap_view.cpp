/*
 * Paints the tiles of one folder and turns mouse, key and tool tip events into signals and texts
 * about the folder concerned. show_folder and each resize rebuild tiles_ through lay_out_tiles;
 * painting, hit testing and hovering all read that vector. hover_ is an index into tiles_, while
 * marked_ is a folder number and so keeps its meaning when the tiles are laid out again. The view
 * changes neither the tree nor the folder shown by itself: it emits a request and shows what
 * show_folder next hands it.
 */
#include "overview/treemap_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "common/own_colours.h"
#include "common/qt_paths.h"
#include "common/size_text.h"

namespace vr::overview {
namespace {

constexpr double kFrame = 2;      // around a folder's subfolders
constexpr double kLeastSide = 6;  // a folder smaller inside is one block
constexpr int kLabelPad = 3;
constexpr int kLeastLabel = 24;  // no label in a narrower room

QString text_of(const vr::Texts& texts, T name) { return QString::fromStdString(texts.text(name)); }

// The share of the files that are extra copies.
double share(std::uint64_t extra, std::uint64_t files) {
  // A folder without files counts as share 0, which avoids dividing by zero; the clamp keeps the
  // colour and percentage computed from it in range.
  return files == 0 ? 0 : std::clamp(static_cast<double>(extra) / static_cast<double>(files), 0.0, 1.0);
}

}  // namespace

QString folder_figures(const FolderTree& tree, std::uint32_t folder, bool own, const vr::Texts& texts) {
  const Folder& f = tree.folder(folder);
  const std::uint64_t extra = own ? f.own_extra_files : f.extra_files;
  const std::int64_t bytes = own ? f.own_extra_bytes : f.extra_bytes;
  // The total must have the same scope as extra: the folder's own files, or everything below it as
  // well. With 2 extra copies among 3 files the text says 67 percent.
  const std::uint64_t files = own ? f.own_copies() + f.own_others : f.files;
  return text_of(texts, T::OverviewFigures)
      .arg(extra)
      .arg(QString::fromStdString(vr::size_text(bytes, vr::size_units(texts))))
      .arg(static_cast<int>(std::lround(100 * share(extra, files))));
}

TreemapView::TreemapView(const vr::Texts& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
  setObjectName("Treemap");
  // Without tracking, Qt reports moves only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
  // Qt no longer clears the background first, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  click_.setSingleShot(true);
  connect(&click_, &QTimer::timeout, this, [this] {
    if (clicked_ != kNone) emit activated(clicked_);
    clicked_ = kNone;
  });
}

void TreemapView::show_folder(const FolderTree* tree, std::uint32_t top) {
  tree_ = tree;
  top_ = top;
  hover_.reset();
  lay_out_tiles();
  update();
}

void TreemapView::set_marked(std::optional<std::uint32_t> folder) {
  marked_ = folder;
  update();
}

// Rounds outwards to whole pixels. QRect includes both corner points, hence the - 1: x = 10.2 and
// w = 5.5 give columns 10 to 15. The part for own copies is passed over because it has the same
// folder number.
std::optional<QRect> TreemapView::tile_rect(std::uint32_t folder) const {
  for (const Tile& t : tiles_) {
    if (t.folder == folder && !t.own_files) {
      return QRect(QPoint(static_cast<int>(std::floor(t.rect.x)), static_cast<int>(std::floor(t.rect.y))),
                   QPoint(static_cast<int>(std::ceil(t.rect.x + t.rect.w)) - 1,
                          static_cast<int>(std::ceil(t.rect.y + t.rect.h)) - 1));
    }
  }
  return std::nullopt;
}

void TreemapView::lay_out_tiles() {
  tiles_.clear();
  if (!tree_ || top_ >= tree_->size()) return;
  // The header strip follows the font, so that one line of label fits above the subfolders.
  spacing_ = TreemapSpacing{kFrame, static_cast<double>(fontMetrics().height() + 2), kLeastSide};
  tiles_ = lay_out(*tree_, top_, Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())},
                   spacing_);
}

// Tiles hold widget coordinates, so a new size needs a new layout. Qt repaints after a resize, so
// no update() is asked for.
void TreemapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out_tiles();
}

QColor TreemapView::fill_of(const Tile& tile) const {
  const Folder& f = tree_->folder(tile.folder);
  const double s = tile.own_files ? share(f.own_extra_files, f.own_copies() + f.own_others)
                                  : share(f.extra_files, f.files);
  // From a pale yellow for a folder of few copies to a deep orange for one of copies only; deeper
  // folders a little darker, so the nesting shows.
  const double hue = (48 - 40 * s) / 360.0;
  // For a share of 0.5 the hue is 28 degrees and the saturation 0.525. The value below stops
  // falling at level 5, at 0.8 (0.44 with a dark palette), so deep nesting never turns black.
  const double saturation = 0.25 + 0.55 * s;
  double value = 1.0 - 0.04 * std::min<std::uint32_t>(tile.level, 5);
  if (dark_palette()) value *= 0.55;
  return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(value));
}

void TreemapView::draw_label(QPainter& painter, const Tile& tile, const QRect& rect,
                             const QColor& fill) const {
  if (tile.own_files) return;
  const Folder& f = tree_->folder(tile.folder);
  const QString name =
      tile.folder == FolderTree::kRoot ? QString("/") : shown_path(std::string(tree_->name(f)));
  const QString size = QString::fromStdString(vr::size_text(f.extra_bytes, vr::size_units(texts_)));
  const QFontMetrics metrics = fontMetrics();
  // An opened tile has only its header strip for the label, as its subfolders cover the rest; a
  // block can use its whole inside.
  QRect room = tile.opened ? QRect(rect.left() + kLabelPad, rect.top() + static_cast<int>(kFrame),
                                   rect.width() - 2 * kLabelPad, metrics.height())
                           : rect.adjusted(kLabelPad, kLabelPad, -kLabelPad, -kLabelPad);
  if (room.width() < kLeastLabel || room.height() < metrics.height()) return;
  // Takes whichever of black and white stands out more against the fill, as fills range from pale
  // to dark.
  painter.setPen(contrast_ratio(fill, Qt::black) >= contrast_ratio(fill, Qt::white) ? QColor(Qt::black)
                                                                                    : QColor(Qt::white));
  const QString line = name + "  " + size;
  if (tile.opened || room.height() < 2 * metrics.height()) {
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(line, Qt::ElideRight, room.width()));
    return;
  }
  // A block: its name and its size on two lines, in its middle.
  const QString both = metrics.elidedText(name, Qt::ElideMiddle, room.width()) + "\n" +
                       metrics.elidedText(size, Qt::ElideRight, room.width());
  painter.drawText(room, Qt::AlignCenter, both);
}

void TreemapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (tiles_.empty()) {
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text_of(texts_, T::OverviewEmpty));
    return;
  }
  std::optional<QRect> outline;
  // Parents come before their children in tiles_, so painting in order puts the children on top.
  // The outline waits until after the loop, or later tiles would paint over it; if the marked and
  // the hovered tile differ, the later one in the vector gets it.
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const Tile& tile = tiles_[i];
    const QRectF area(tile.rect.x, tile.rect.y, tile.rect.w, tile.rect.h);
    const QRect pixels = area.toAlignedRect().intersected(rect());
    if (pixels.isEmpty()) continue;
    const QColor fill = fill_of(tile);
    painter.fillRect(area, fill);
    painter.setPen(fill.darker(tile.own_files ? 115 : 160));
    // A one-pixel pen draws the right and bottom edges just past the rectangle, so the size is cut
    // by 1 to stay inside the tile.
    painter.drawRect(QRectF(area).adjusted(0, 0, -1, -1));
    draw_label(painter, tile, pixels, fill);
    if (!tile.own_files && (marked_ == tile.folder || hover_ == i)) outline = pixels;
  }
  if (outline) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(outline->adjusted(1, 1, -1, -1));
  }
}

std::optional<std::size_t> TreemapView::tile_under(QPoint at) const {
  // Tests the centre of the pixel: pixel 7 counts as 7.5, so a tile that ends at 7.4 is not under
  // it.
  return tile_at(tiles_, at.x() + 0.5, at.y() + 0.5);
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
  const auto under = tile_under(event->position().toPoint());
  // Compares tiles, not positions, so moving about within one tile causes no repaint and no
  // signal. Going from a folder's tile to the part for its own copies does count as a change.
  if (under != hover_) {
    hover_ = under;
    update();
    if (under) {
      emit hovered(tiles_[*under].folder, tiles_[*under].own_files);
    } else {
      emit hovered(std::nullopt, false);
    }
  }
  QWidget::mouseMoveEvent(event);
}

void TreemapView::leaveEvent(QEvent* event) {
  if (hover_) {
    hover_.reset();
    update();
    emit hovered(std::nullopt, false);
  }
  QWidget::leaveEvent(event);
}

void TreemapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (const auto under = tile_under(event->position().toPoint())) {
      clicked_ = tiles_[*under].folder;
      click_.start(QApplication::doubleClickInterval());
    }
  }
  QWidget::mouseReleaseEvent(event);
}

void TreemapView::mouseDoubleClickEvent(QMouseEvent* event) {
  click_.stop();
  clicked_ = kNone;
  if (event->button() == Qt::LeftButton) {
    if (const auto under = tile_under(event->position().toPoint()))
      emit zoom_requested(tiles_[*under].folder);
  }
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      emit up_requested();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The marked folder goes first, even if it has no tile; otherwise the folder shown, which is
      // the first tile. With neither, the key is still used up here and does not reach the dialog,
      // where Enter could press a default button.
      if (marked_) {
        emit activated(*marked_);
      } else if (!tiles_.empty()) {
        emit activated(tiles_.front().folder);
      }
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The tool tip text depends on the tile under the pointer, so it is built on request instead of
// being set once. Without a tree the event goes to QWidget.
bool TreemapView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && tree_) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto under = tile_under(help->pos())) {
      const Tile& tile = tiles_[*under];
      QString text = shown_path(tree_->path(tile.folder));
      if (tile.own_files) text += " (" + text_of(texts_, T::OverviewOwnFiles) + ")";
      QToolTip::showText(help->globalPos(),
                         text + "\n" + folder_figures(*tree_, tile.folder, tile.own_files, texts_), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vr::overview
