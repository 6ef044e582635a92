#pragma once
// The window of where the copies are: the treemap of the folders and beside it the list of the
// folders that hold extra copies, sortable. Hovering shows a folder's path and figures; a click
// on a folder (in the list: a double click or Enter) chooses it and closes the window, and the
// caller shows its groups; a double click zooms into a folder, Up and Backspace go back up.

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/hover_hints.h"
#include "common/texts.h"
#include "overview/folder_tree.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace vr::overview {

class TreemapView;

// The folders under a folder of the tree that hold extra copies themselves: path (from the folder
// shown, the whole path in its tool tip), extra copies, their size; sorted by any column.
class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  FolderListModel(const vr::Texts& texts, QObject* parent = nullptr);

  void show_folder(const FolderTree* tree, std::uint32_t top);
  std::uint32_t folder_at(int row) const { return folders_[static_cast<std::size_t>(row)]; }
  std::optional<int> row_of(std::uint32_t folder) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  const vr::Texts& texts_;
  QString shown_name(std::uint32_t folder) const;

  const FolderTree* tree_ = nullptr;
  std::uint32_t top_ = 0;
  std::vector<std::uint32_t> folders_;
};

class OverviewWindow : public QDialog {
  Q_OBJECT

 public:
  // status shows the window's status hints.
  OverviewWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);
  ~OverviewWindow() override;

  // Shows the tree, at the folder of the path zoom where the tree holds it with extra copies (else
  // at the tree's top); rule tells which copies count as extra.
  void show_tree(std::shared_ptr<const FolderTree> tree, const std::string& zoom, const QString& rule);
  // Zooms one level into the folder: into the subfolder of the folder shown that holds it. go_up
  // goes back to the one above (never above the tree's top).
  void zoom_to(std::uint32_t folder);
  void go_up();

  // The path of the folder shown.
  std::string shown_folder() const;
  // The folder chosen by a click, which closed the window; none when it was closed otherwise.
  const std::optional<std::string>& chosen() const { return chosen_; }
  // Whether a click chooses a folder (the caller can show its groups).
  void set_choosable(bool on) { choosable_ = on; }

  TreemapView* map() const { return map_; }
  QTreeView* list() const { return list_; }

 private:
  void choose(std::uint32_t folder);
  void show_hovered(std::optional<std::uint32_t> folder, bool own_files);
  void show_top();

  const vr::Texts& texts_;
  vr::HoverHints hints_;
  std::shared_ptr<const FolderTree> tree_;
  std::optional<std::string> chosen_;
  bool choosable_ = true;
  QPushButton* up_;
  QLabel* where_;
  TreemapView* map_;
  FolderListModel* model_;
  QTreeView* list_;
  QLabel* hovered_;
  QLabel* rule_;
  QPushButton* close_;
};

}  // namespace vr::overview
