/*
 * Shows a folder tree as a treemap beside a sortable list of the folders that hold extra copies
 * themselves. The map keeps which folder is shown: zooming, going up and opening first change the
 * map, then show_top brings the list, the heading and the Up button in line with it. The window
 * shares ownership of the tree, while the map and the list model get plain pointers to it.
 * Choosing a folder on the map or in the list stores its path and accepts the dialog, for the
 * caller to read afterwards.
 */
#include "overview/overview_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/caption_text.h"
#include "common/qt_paths.h"
#include "common/size_text.h"
#include "overview/treemap_view.h"

namespace vr::overview {
namespace {

constexpr QSize kWindowSize(1040, 660);
constexpr int kListWidth = 380;
// The last value is the number of columns, so a new column goes before it and needs a caption in
// headerData at the same place.
enum ListColumn { kFolderColumn, kCopiesColumn, kSizeColumn, kListColumns };

QString text_of(const vr::Texts& texts, T name) { return QString::fromStdString(texts.text(name)); }

}  // namespace

FolderListModel::FolderListModel(const vr::Texts& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

// Walks down from top with a stack of its own instead of recursion, top included. The rows come
// out in the order of the walk, so the caller has to sort afterwards. The tree is not owned and
// must outlive its use here.
void FolderListModel::show_folder(const FolderTree* tree, std::uint32_t top) {
  beginResetModel();
  tree_ = tree;
  top_ = top;
  folders_.clear();
  if (tree_ && top < tree_->size()) {
    std::vector<std::uint32_t> open{top};
    while (!open.empty()) {
      const std::uint32_t k = open.back();
      open.pop_back();
      // A row needs extra copies in the folder itself, while the walk goes on wherever a subfolder
      // has some at any depth. A folder that only leads to others is passed through without a row.
      if (tree_->folder(k).own_extra_files > 0) folders_.push_back(k);
      for (std::uint32_t c = tree_->folder(k).first_child; c != kNone; c = tree_->folder(c).next_sibling) {
        if (tree_->folder(c).extra_files > 0) open.push_back(c);
      }
    }
  }
  endResetModel();
}

// None for a folder without a row, such as one whose extra copies all lie in its subfolders.
std::optional<int> FolderListModel::row_of(std::uint32_t folder) const {
  const auto it = std::find(folders_.begin(), folders_.end(), folder);
  if (it == folders_.end()) return std::nullopt;
  return static_cast<int>(it - folders_.begin());
}

QString FolderListModel::shown_name(std::uint32_t folder) const {
  // Under the folder shown above the list, as the path goes on from it; the folder itself by its name.
  const std::string path = tree_->path(folder);
  const std::string top = tree_->path(top_);
  // The root's own name is empty, so it is shown as "/".
  if (folder == top_) return shown_path(top == "/" ? top : std::string(tree_->name(tree_->folder(folder))));
  // Cuts the path of top and the slash after it: below "/home/u" (7 characters) from is 8, and
  // "/home/u/pics/old" becomes "pics/old". The path "/" is itself the slash, so only 1 is cut
  // there.
  const std::size_t from = top == "/" ? 1 : top.size() + 1;
  return shown_path(path.substr(from));
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  // The rows of a table have no children. Without this the tree view could ask for rows below a
  // row.
  return parent.isValid() ? 0 : static_cast<int>(folders_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColumns;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!tree_ || !index.isValid() || index.row() >= rowCount()) return {};
  const Folder& f = tree_->folder(folder_at(index.row()));
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kFolderColumn:
        return shown_name(folder_at(index.row()));
      case kCopiesColumn:
        // The figures are of the folder's own files, without its subfolders, so no file is counted
        // in two rows.
        return QString::number(f.own_extra_files);
      case kSizeColumn:
        return QString::fromStdString(vr::size_text(f.own_extra_bytes, vr::size_units(texts_)));
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole && index.column() == kFolderColumn)
    return shown_path(tree_->path(folder_at(index.row())));
  if (role == Qt::TextAlignmentRole && index.column() != kFolderColumn) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static constexpr T kCaptions[kListColumns] = {T::OverviewFolderColumn, T::OverviewCopiesColumn,
                                                T::OverviewSizeColumn};
  return section >= 0 && section < kListColumns ? text_of(texts_, kCaptions[section]) : QVariant();
}

// Sorts by the numbers and paths behind the cells, not by their text, under which "10" would come
// before "9".
void FolderListModel::sort(int column, Qt::SortOrder order) {
  if (!tree_) return;
  emit layoutAboutToBeChanged();
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    const Folder &fa = tree_->folder(a), &fb = tree_->folder(b);
    switch (column) {
      case kCopiesColumn:
        return fa.own_extra_files < fb.own_extra_files;
      case kSizeColumn:
        return fa.own_extra_bytes < fb.own_extra_bytes;
      default:
        // Calls all folders equal for any other column, so the stable sort leaves the order as it
        // is.
        return false;
    }
  };
  if (column == kFolderColumn) {
    // A path is put together anew at each call, so it is made once for each folder here and not in
    // every comparison.
    std::vector<std::pair<std::string, std::uint32_t>> keyed;
    keyed.reserve(folders_.size());
    for (std::uint32_t k : folders_) keyed.emplace_back(tree_->path(k), k);
    std::stable_sort(keyed.begin(), keyed.end());
    if (order == Qt::DescendingOrder) std::reverse(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) folders_[i] = keyed[i].second;
  } else if (order == Qt::AscendingOrder) {
    std::stable_sort(folders_.begin(), folders_.end(), less);
  } else {
    // Swaps the arguments instead of reversing the result, so folders with equal figures keep the
    // order they had. After a sort by folder, equal sizes stay in path order in both directions.
    std::stable_sort(folders_.begin(), folders_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
  }
  emit layoutChanged();
}

// Builds the widgets and their connections without a tree. The contents come with show_tree, which
// has to be called before the window is of use.
OverviewWindow::OverviewWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent)
    : QDialog(parent), texts_(texts), hints_(std::move(status), this) {
  setObjectName("OverviewWindow");
  setWindowTitle(text_of(texts, T::OverviewTitle));
  resize(kWindowSize);

  up_ = new QPushButton(caption_text(text_of(texts, T::OverviewUp)), this);
  up_->setObjectName("UpButton");
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
  // instead of activating a row of the list.
  up_->setAutoDefault(false);
  where_ = new QLabel(this);
  where_->setObjectName("ShownFolder");
  // Folder names may hold markup such as "<b>", which a QLabel would otherwise detect and format.
  where_->setTextFormat(Qt::PlainText);
  QFont bold = where_->font();
  bold.setBold(true);
  where_->setFont(bold);
  auto* top_row = new QHBoxLayout;
  top_row->addWidget(up_);
  top_row->addWidget(where_, 1);

  map_ = new TreemapView(texts, this);
  model_ = new FolderListModel(texts, this);
  list_ = new QTreeView(this);
  list_->setObjectName("FolderList");
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSortingEnabled(true);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The spare width goes to the folder column, and the two columns of figures stay as wide as
  // their contents.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(kFolderColumn, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(kCopiesColumn, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
  // Sets the sort indicator, which show_top reads to order each new list. The largest size stands
  // first until another column is clicked.
  list_->sortByColumn(kSizeColumn, Qt::DescendingOrder);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName("OverviewSplit");
  split->addWidget(map_);
  split->addWidget(list_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  // Starts with 660 for the map and 380 for the list. The stretch factors share out only what a
  // resize adds or takes.
  split->setSizes({kWindowSize.width() - kListWidth, kListWidth});

  hovered_ = new QLabel(this);
  hovered_->setObjectName("HoveredFolder");
  hovered_->setTextFormat(Qt::PlainText);
  // An explicit minimum overrides the one QLabel takes from its text, so a long path under the
  // pointer cannot force the window wider.
  hovered_->setMinimumWidth(1);
  rule_ = new QLabel(this);
  rule_->setObjectName("KeepRuleNote");
  rule_->setTextFormat(Qt::PlainText);
  rule_->setWordWrap(true);
  close_ = new QPushButton(caption_text(text_of(texts, T::CleanupClose)), this);
  close_->setObjectName("CloseButton");
  close_->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(rule_, 1);
  bottom->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top_row);
  layout->addWidget(split, 1);
  layout->addWidget(hovered_);
  layout->addLayout(bottom);

  hints_.add_text(up_, texts, T::OverviewUpHint);
  hints_.add_text(map_, texts, T::OverviewMapHint);
  hints_.add_text(list_, texts, T::OverviewListHint);
  hints_.add_text(close_, texts, T::CloseWindow);
  for (QWidget* neutral : {static_cast<QWidget*>(this), static_cast<QWidget*>(where_),
                           static_cast<QWidget*>(hovered_), static_cast<QWidget*>(rule_)}) {
    hints_.add_neutral(neutral);
  }

  connect(up_, &QPushButton::clicked, this, &OverviewWindow::go_up);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(map_, &TreemapView::activated, this, &OverviewWindow::choose);
  connect(map_, &TreemapView::zoom_requested, this, &OverviewWindow::zoom_to);
  connect(map_, &TreemapView::up_requested, this, &OverviewWindow::go_up);
  connect(map_, &TreemapView::hovered, this, &OverviewWindow::show_hovered);
  connect(list_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { choose(model_->folder_at(index.row())); });
  // Has to come after setModel, which gives the view a new selection model. An invalid index
  // clears the mark on the map.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            map_->set_marked(index.isValid() ? std::optional(model_->folder_at(index.row())) : std::nullopt);
          });
  map_->setFocus();
}

OverviewWindow::~OverviewWindow() = default;

void OverviewWindow::show_tree(std::shared_ptr<const FolderTree> tree, const std::string& zoom,
                               const QString& rule) {
  // Kept for as long as the map and the model hold plain pointers into it. The tree must not be
  // null, since it is read right below.
  tree_ = std::move(tree);
  rule_->setText(rule);
  std::uint32_t top = tree_->top();
  // A folder remembered from an earlier tree is taken up only if it still exists, lies within the
  // top folder and has extra bytes. An empty path finds nothing, so the first opening shows the
  // top folder.
  if (const auto k = tree_->find(zoom); k && tree_->within(*k, top) && tree_->folder(*k).extra_bytes > 0)
    top = *k;
  map_->show_folder(tree_.get(), top);
  show_top();
}

void OverviewWindow::zoom_to(std::uint32_t folder) {
  // The loop below relies on these checks: the folder lies strictly under the one shown, so
  // climbing must reach a direct child of it. With /a shown, a request for /a/b/c opens /a/b.
  if (!tree_ || folder >= tree_->size() || folder == map_->top() || !tree_->within(folder, map_->top()))
    return;
  // One level at a time, as Up goes back: the subfolder of the one shown that holds it.
  while (tree_->folder(folder).parent != map_->top()) folder = tree_->folder(folder).parent;
  if (tree_->folder(folder).extra_bytes <= 0) return;
  map_->show_folder(tree_.get(), folder);
  show_top();
}

void OverviewWindow::go_up() {
  // Stops at the tree's top folder and not at "/", since above it there is a single line of
  // folders down to the copies. The folders shown lie within the top one, so below it a parent
  // exists.
  if (!tree_ || map_->top() == tree_->top()) return;
  map_->show_folder(tree_.get(), tree_->folder(map_->top()).parent);
  show_top();
}

// Must follow each change of the folder on the map, because everything here is derived from
// map_->top().
void OverviewWindow::show_top() {
  const std::uint32_t top = map_->top();
  model_->show_folder(tree_.get(), top);
  // The model was just refilled in the order of its walk, so the order the user last picked is
  // applied again.
  model_->sort(list_->header()->sortIndicatorSection(), list_->header()->sortIndicatorOrder());
  const bool any = tree_->folder(top).extra_bytes > 0;
  where_->setText(shown_path(tree_->path(top)) +
                  (any ? "  —  " + folder_figures(*tree_, top, false, texts_) : ""));
  // The same condition as in go_up, so the button is enabled exactly when it leads somewhere.
  up_->setEnabled(top != tree_->top());
  // The text may name a folder that the map no longer shows.
  hovered_->clear();
}

// No folder means the pointer is over none, and the line is emptied. With own_files the figures
// cover the files directly in the folder, and the text says so.
void OverviewWindow::show_hovered(std::optional<std::uint32_t> folder, bool own_files) {
  if (!folder || !tree_) {
    hovered_->clear();
    return;
  }
  QString text = shown_path(tree_->path(*folder));
  if (own_files) text += " (" + text_of(texts_, T::OverviewOwnFiles) + ")";
  hovered_->setText(text + "  —  " + folder_figures(*tree_, *folder, own_files, texts_));
}

// Empty until a tree is shown. It is a path and not a number, because numbers hold only within one
// tree and the caller passes this to the next one.
std::string OverviewWindow::shown_folder() const { return tree_ ? tree_->path(map_->top()) : std::string(); }

void OverviewWindow::choose(std::uint32_t folder) {
  if (!choosable_ || !tree_ || folder >= tree_->size()) return;
  // Stored before accept, so the caller finds it once the dialog has returned. The Close button
  // rejects and does not touch it.
  chosen_ = tree_->path(folder);
  accept();
}

}  // namespace vr::overview
