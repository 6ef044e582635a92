#pragma once
// The treemap drawn: each folder with extra copies a rectangle of the share of their bytes, nested
// by folder, coloured by how much of the folder is copies, labelled where its name and size fit.
// A click on a folder activates it (once the time for a double click has passed), a double click
// zooms into it, Backspace goes up.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/texts.h"
#include "overview/folder_tree.h"
#include "overview/treemap.h"

namespace vr::overview {

// The text of a folder's figures (T::OverviewFigures); own: of the copies in the folder itself.
QString folder_figures(const FolderTree& tree, std::uint32_t folder, bool own, const vr::Texts& texts);

class TreemapView : public QWidget {
  Q_OBJECT

 public:
  TreemapView(const vr::Texts& texts, QWidget* parent = nullptr);

  // Shows the folder of the tree (kept by the caller) and its subfolders; none: nothing to show.
  void show_folder(const FolderTree* tree, std::uint32_t top);
  std::uint32_t top() const { return top_; }
  const FolderTree* tree() const { return tree_; }
  // The folder outlined (chosen in the list); none: no outline.
  void set_marked(std::optional<std::uint32_t> folder);
  std::optional<std::uint32_t> marked() const { return marked_; }

  const std::vector<Tile>& tiles() const { return tiles_; }
  // Where the folder's tile stands (not its own copies' part); none when it has none.
  std::optional<QRect> tile_rect(std::uint32_t folder) const;

 signals:
  void hovered(std::optional<std::uint32_t> folder, bool own_files);
  void activated(std::uint32_t folder);
  void zoom_requested(std::uint32_t folder);
  void up_requested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void lay_out_tiles();
  std::optional<std::size_t> tile_under(QPoint at) const;
  QColor fill_of(const Tile& tile) const;
  void draw_label(QPainter& painter, const Tile& tile, const QRect& rect, const QColor& fill) const;

  const vr::Texts& texts_;
  const FolderTree* tree_ = nullptr;
  std::uint32_t top_ = FolderTree::kRoot;
  std::vector<Tile> tiles_;
  std::optional<std::size_t> hover_;
  std::optional<std::uint32_t> marked_;
  TreemapSpacing spacing_;
  QTimer click_;  // a click waits for the time of a double click
  std::uint32_t clicked_ = kNone;
};

}  // namespace vr::overview
