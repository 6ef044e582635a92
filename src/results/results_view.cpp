#include "results/results_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>
#include <algorithm>
#include <iterator>

#include "common/own_colours.h"

namespace vr::results {
namespace {

constexpr int kFontPx = 11;
constexpr int kCellMargin = 4;  // the style's text margin on each side of a cell

// The list's own paper, with its text, in the light and the dark palette.
const vr::Shade kBackground{QColor(255, 247, 234), QColor(43, 38, 32)};
const vr::Shade kText{QColor(Qt::black), QColor(236, 230, 220)};

// Stands in until the first reset gives the language table: every text empty.
class NoTexts : public vr::Texts {
 public:
  std::string text(int) const override { return {}; }
};

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A column that sheds blanks (the size): an indented text that does not fit loses its leading
// blanks, not its unit.
class SizeCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int room = option->rect.width() - 2 * kCellMargin;
    option->text = fitted_size_text(option->text, option->fontMetrics, room);
  }
};

// Moves the values to the end of `to`; into an empty one the whole vector is taken over, not
// copied value by value.
template <typename T>
void append_to(std::vector<T>& to, std::vector<T>&& values) {
  if (to.empty()) {
    to = std::move(values);
  } else {
    std::move(values.begin(), values.end(), std::back_inserter(to));
  }
}

}  // namespace

// The rows' paths and what their texts are made from; a cell's text is made when the view asks
// for it, so only the rows painted cost their texts.
class RowsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kColumnCount;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return text(static_cast<std::size_t>(index.row()), index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= captions_.size()) {
      return {};
    }
    return captions_[section];
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
  }

  QString text(std::size_t row, int column) const {
    if (row >= paths_.size() || column < 0 || column >= kColumnCount) return {};
    return qt_text(cell_text(paths_[row], sources_[row], column, *texts_));
  }
  const std::string& path(std::size_t row) const { return paths_[row]; }

  void set_captions(const QStringList& captions) {
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
  }
  void append(std::vector<std::string>&& paths, std::vector<RowSource>&& sources) {
    if (paths.empty()) return;
    const int first = static_cast<int>(paths_.size());
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    append_to(paths_, std::move(paths));
    append_to(sources_, std::move(sources));
    endInsertRows();
  }
  void remove(std::size_t row) {
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(row));
    sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(row));
    endRemoveRows();
  }
  void clear() {
    beginResetModel();
    paths_.clear();
    sources_.clear();
    endResetModel();
  }
  // The row anew from a stat of its file now; the drive column stays as it was drawn.
  void redraw(std::size_t row, std::string_view mark) {
    const bool bare_drive = sources_[row].bare_drive;
    sources_[row] = row_source(paths_[row], mark);
    sources_[row].bare_drive = bare_drive;
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), kColumnCount - 1));
  }
  // The texts in the given language: the size column in its units.
  void set_texts(const vr::Texts& texts) {
    texts_ = &texts;
    if (!paths_.empty())
      emit dataChanged(index(0, 0), index(static_cast<int>(paths_.size()) - 1, kColumnCount - 1));
  }

 private:
  static const vr::Texts& no_texts() {
    static const NoTexts none;
    return none;
  }

  QStringList captions_;
  std::vector<std::string> paths_;
  std::vector<RowSource> sources_;  // parallel to paths_
  const vr::Texts* texts_ = &no_texts();
};

QString fitted_size_text(const QString& text, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(text) <= room) return text;
  QString shown = text;
  while (shown.startsWith(' ') && metrics.horizontalAdvance(shown) > room) shown.remove(0, 1);
  return shown;
}

ResultsView::ResultsView(QWidget* parent) : QTreeView(parent), rows_(new RowsModel(this)) {
  setModel(rows_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // keeps adding tens of thousands of rows cheap
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setContextMenuPolicy(Qt::CustomContextMenu);

  vr::set_own_colours(*this, {{QPalette::Base, kBackground}, {QPalette::Text, kText}});

  QHeaderView* head = header();
  head->setStretchLastSection(false);
  head->setSectionsMovable(false);
  head->setSectionsClickable(true);
  head->setSortIndicatorShown(false);
  head->setSectionResizeMode(QHeaderView::Interactive);
  // Captions and cells must fit the fixed widths of their columns.
  QFont small = font();
  small.setPixelSize(kFontPx);
  setFont(small);
  head->setFont(small);

  for (int c = 0; c < kColumnCount; ++c) {
    if (kColumns[static_cast<std::size_t>(c)].sheds_blanks)
      setItemDelegateForColumn(c, new SizeCellDelegate(this));
  }

  connect(head, &QHeaderView::sectionClicked, this, [this](int) { restore_widths(); });
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { emit popup_requested(viewport()->mapToGlobal(pos)); });
}

void ResultsView::reset_view(const vr::Texts& texts) {
  clear_rows();
  set_headers(texts);
}

void ResultsView::clear_rows() {
  collected_paths_.clear();
  collected_sources_.clear();
  rows_->clear();
}

void ResultsView::set_headers(const vr::Texts& texts) {
  rows_->set_texts(texts);
  QStringList captions;
  for (const auto& caption : column_captions(texts)) captions << qt_text(caption);
  rows_->set_captions(captions);
  for (int c = 0; c < kColumnCount; ++c) {
    const Column& column = kColumns[static_cast<std::size_t>(c)];
    setColumnWidth(c, column.width);
    setColumnHidden(c, column.hidden);
  }
}

void ResultsView::restore_widths() {
  for (int c = 0; c < kColumnCount; ++c) {
    const Column& column = kColumns[static_cast<std::size_t>(c)];
    if (!column.hidden && columnWidth(c) != column.width) setColumnWidth(c, column.width);
  }
}

int ResultsView::rowCount() const { return rows_->rowCount(); }

QString ResultsView::caption(int column) const {
  return rows_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QRect ResultsView::row_rect(std::size_t row) const {
  if (row >= static_cast<std::size_t>(rowCount())) return {};
  return visualRect(rows_->index(static_cast<int>(row), 0));
}

void ResultsView::append(std::vector<std::string> paths, std::vector<RowSource> sources) {
  if (collecting_) {
    append_to(collected_paths_, std::move(paths));
    append_to(collected_sources_, std::move(sources));
  } else {
    rows_->append(std::move(paths), std::move(sources));
  }
}

std::int64_t ResultsView::add_row(const std::string& path, std::string_view mark) {
  RowSource row = row_source(path, mark);
  const std::int64_t size = row.entry.size;
  append({path}, {row});
  state_.copies_total += row_weight(size);
  return size;
}

std::int64_t ResultsView::add_pair_row(const std::string& path) {
  RowSource row = pair_row_source(path);
  const std::int64_t size = row.entry.size;
  append({path}, {row});
  state_.copies_total += row_weight(size);
  return size;
}

std::int64_t ResultsView::add_rows(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& marks, std::size_t begin,
                                   std::size_t end) {
  end = std::min(end, paths.size());
  std::vector<RowSource> made;
  std::int64_t sum = 0;
  for (std::size_t k = begin; k < end; ++k) {
    made.push_back(row_source(paths[k], k < marks.size() ? marks[k] : "0"));
    sum += row_weight(made.back().entry.size);
  }
  if (begin < end) {
    append(std::vector<std::string>(paths.begin() + static_cast<std::ptrdiff_t>(begin),
                                    paths.begin() + static_cast<std::ptrdiff_t>(end)),
           std::move(made));
  }
  state_.copies_total += sum;
  return sum;
}

void ResultsView::add_made_rows(std::vector<std::string> paths, std::vector<RowSource> sources) {
  paths.resize(std::min(paths.size(), sources.size()));
  sources.resize(paths.size());
  append(std::move(paths), std::move(sources));
}

void ResultsView::begin_rows() { collecting_ = true; }

void ResultsView::end_rows() {
  collecting_ = false;
  rows_->append(std::move(collected_paths_), std::move(collected_sources_));
  collected_paths_.clear();
  collected_sources_.clear();
}

void ResultsView::apply(const RowRemoval& removal) {
  if (!removal.happened) return;
  apply_row_removal(state_, removal);
  if (removal.rows.size() == static_cast<std::size_t>(rowCount())) {
    rows_->clear();
  } else {
    for (auto r = removal.rows.rbegin(); r != removal.rows.rend(); ++r) rows_->remove(*r);
  }
  if (removal.inverted_from) {
    for (std::size_t r = *removal.inverted_from; r < static_cast<std::size_t>(rowCount()); ++r) {
      redraw(r, r < state_.marks.size() ? std::string_view(state_.marks[r]) : "0");
    }
  }
  if (removal.select) {
    select_row(*removal.select);
  } else {
    clearSelection();
  }
}

std::optional<std::size_t> ResultsView::current_row() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(rows.first().row());
}

void ResultsView::select_row(std::size_t row) {
  if (row >= static_cast<std::size_t>(rowCount())) {
    clearSelection();
    return;
  }
  const QModelIndex index = rows_->index(static_cast<int>(row), 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

std::string ResultsView::row_path(std::size_t row) const {
  if (row >= static_cast<std::size_t>(rowCount())) return {};
  return rows_->path(row);
}

std::string ResultsView::cell_text(std::size_t row, int column) const {
  return rows_->text(row, column).toStdString();
}

// Draws the row again for its (new) mark; the drive column stays as it was drawn.
void ResultsView::redraw(std::size_t row, std::string_view mark) { rows_->redraw(row, mark); }

void ResultsView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      emit up_pressed();
      break;
    case Qt::Key_Down:
      emit down_pressed();
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      emit page_pressed();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit enter_pressed();
      return;
    case Qt::Key_Delete:
      emit delete_pressed();
      return;
    case Qt::Key_Space:
      emit space_pressed();
      return;
    case Qt::Key_Backspace:
      emit backspace_pressed();
      return;
    default:
      break;
  }
  QTreeView::keyPressEvent(event);
}

void ResultsView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked_in_view();
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit double_clicked_in_view();
}

}  // namespace vr::results
