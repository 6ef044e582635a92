/*
 * Shows search results as a flat list in a tree widget: a row is a top-level item with the text
 * columns of row_texts, and the path's own bytes are kept in a data role of column 0. The adding
 * methods build items through make_item and add their sizes to the total in state_; between
 * begin_rows and end_rows the batch adders only collect them. Removal follows a ready plan that
 * changes state_ first and the items after it, because row numbers index both. Keys and clicks
 * leave as signals for the owner to act on.
 */
#include "search/results_view.h"

#include <QByteArray>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vr::search {
namespace {

constexpr int kFontPx = 11;
constexpr int kCellMargin = 4;  // the style's text margin on each side of a cell
constexpr int kSizeColumn = 3;

const QColor kBackground(255, 247, 234);
constexpr int kPathRole = Qt::UserRole;

// Stands in until the first reset gives the language table: every text empty.
class NoTexts : public vr::Texts {
 public:
  std::string text(int) const override { return {}; }
};

// What a row adds to the copies total: a missing file (entry size -1) weighs nothing.
std::int64_t weight(std::int64_t entry_size) { return entry_size > 0 ? entry_size : 0; }

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The size column: an indented size that does not fit loses its leading blanks, not its unit.
class SizeCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call fills in the text, the font metrics and the rectangle that the next lines use.
    // A cell 60 pixels wide then leaves 52 for the text.
    QStyledItemDelegate::initStyleOption(option, index);
    const int room = option->rect.width() - 2 * kCellMargin;
    option->text = fitted_size_text(option->text, option->fontMetrics, room);
  }
};

}  // namespace

// Drops one leading blank at a time until the text fits. With blanks 3 pixels wide, a text of 40
// in a room of 35 goes to 37, then 34, and stops with its other blanks kept. A text still too wide
// without leading blanks is returned that way.
QString fitted_size_text(const QString& text, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(text) <= room) return text;
  QString shown = text;
  while (shown.startsWith(' ') && metrics.horizontalAdvance(shown) > room) shown.remove(0, 1);
  return shown;
}

ResultsView::ResultsView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(kColumnCount);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // keeps adding tens of thousands of rows cheap
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows must stay in the order they were added, because a row number is also the index into
  // state_.marks.
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setContextMenuPolicy(Qt::CustomContextMenu);

  QPalette colours = palette();
  colours.setColor(QPalette::Base, kBackground);
  setPalette(colours);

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

  // A Qt view does not own its delegates, so the parent passed here is what frees this one.
  setItemDelegateForColumn(kSizeColumn, new SizeCellDelegate(this));

  // The sections can be dragged to other widths; a click on a caption puts the fixed widths back.
  connect(head, &QHeaderView::sectionClicked, this, [this](int) { restore_widths(); });
  // A scroll area reports this position relative to its viewport, so the viewport has to do the
  // mapping, or the popup would be off by the header's height.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { emit popup_requested(viewport()->mapToGlobal(pos)); });
}

// Removes the items and renews the captions; the total and the marks in state_ are not touched
// here.
void ResultsView::reset_view(const vr::Texts& texts) {
  clear();
  set_headers(texts);
}

void ResultsView::set_headers(const vr::Texts& texts) {
  // Only the address is kept, so the table must live as long as rows are added or redrawn.
  texts_ = &texts;
  QStringList captions;
  for (const auto& caption : column_captions(texts)) captions << qt_text(caption);
  setHeaderLabels(captions);
  for (int c = 0; c < kColumnCount; ++c) setColumnWidth(c, kColumnWidths[static_cast<std::size_t>(c)]);
  setColumnHidden(kColumnCount - 1, true);
}

void ResultsView::restore_widths() {
  // The hidden last column is left out: it reports a width of 0 and would never match its fixed
  // width.
  for (int c = 0; c < kColumnCount - 1; ++c) {
    const int width = kColumnWidths[static_cast<std::size_t>(c)];
    if (columnWidth(c) != width) setColumnWidth(c, width);
  }
}

// Returns the size as row_texts gave it, so a missing file comes back as -1 while the total stays
// unchanged.
std::int64_t ResultsView::add_row(const std::string& path, std::string_view mark) {
  const RowTexts row = row_texts(path, mark, texts());
  addTopLevelItem(make_item(path, row));
  state_.copies_total += weight(row.size);
  return row.size;
}

std::int64_t ResultsView::add_pair_row(const std::string& path) {
  const RowTexts row = pair_row_texts(path, texts());
  addTopLevelItem(make_item(path, row));
  state_.copies_total += weight(row.size);
  return row.size;
}

// Adds the rows from begin up to, but not including, end, which is cut to the number of paths: 256
// to 512 with 300 paths adds 44 rows. A path without a mark gets "0". The result is the sum of the
// weights, so missing files do not lower it.
std::int64_t ResultsView::add_rows(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& marks, std::size_t begin,
                                   std::size_t end) {
  end = std::min(end, paths.size());
  QList<QTreeWidgetItem*> items;
  std::int64_t sum = 0;
  for (std::size_t k = begin; k < end; ++k) {
    const RowTexts row = row_texts(paths[k], k < marks.size() ? marks[k] : "0", texts());
    items.append(make_item(paths[k], row));
    sum += weight(row.size);
  }
  // Collected items are not in the widget yet, so rowCount leaves them out, although the total
  // below already includes them.
  if (collecting_) {
    collected_.append(items);
  } else {
    addTopLevelItems(items);
  }
  state_.copies_total += sum;
  return sum;
}

std::int64_t ResultsView::add_made_rows(const std::vector<std::string>& paths,
                                        const std::vector<RowTexts>& texts, std::size_t begin,
                                        std::size_t end) {
  // The texts were made beforehand, one per path; cutting to the shorter list keeps both reads in
  // range.
  end = std::min({end, paths.size(), texts.size()});
  QList<QTreeWidgetItem*> items;
  std::int64_t sum = 0;
  for (std::size_t k = begin; k < end; ++k) {
    items.append(make_item(paths[k], texts[k]));
    sum += weight(texts[k].size);
  }
  if (collecting_) {
    collected_.append(items);
  } else {
    addTopLevelItems(items);
  }
  state_.copies_total += sum;
  return sum;
}

void ResultsView::begin_rows() { collecting_ = true; }

void ResultsView::end_rows() {
  collecting_ = false;
  // The widget takes ownership of the items here. Clearing the list then forgets the pointers
  // without deleting them, so the next collection does not add them twice.
  addTopLevelItems(collected_);
  collected_.clear();
}

void ResultsView::apply(const RowRemoval& removal) {
  if (!removal.happened) return;
  // The state goes first, because the redraw below takes the new marks from it by the new row
  // numbers.
  apply_row_removal(state_, removal);
  if (removal.rows.size() == static_cast<std::size_t>(rowCount())) {
    clear();
  } else {
    // Goes from the highest row down so that the numbers still to come stay valid: taking row 2
    // before row 5 would turn 5 into 4. This needs the plan's rows in ascending order. A taken
    // item belongs to the caller, hence the delete.
    for (auto r = removal.rows.rbegin(); r != removal.rows.rend(); ++r) {
      delete takeTopLevelItem(static_cast<int>(*r));
    }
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

// Goes by the selection and not by Qt's current item, which stays set after clearSelection.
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
  QTreeWidgetItem* item = topLevelItem(static_cast<int>(row));
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollToItem(item);
}

std::string ResultsView::row_path(std::size_t row) const {
  if (row >= static_cast<std::size_t>(rowCount())) return {};
  return topLevelItem(static_cast<int>(row))->data(0, kPathRole).toByteArray().toStdString();
}

std::string ResultsView::cell_text(std::size_t row, int column) const {
  if (row >= static_cast<std::size_t>(rowCount()) || column < 0 || column >= kColumnCount) return {};
  return topLevelItem(static_cast<int>(row))->text(column).toStdString();
}

QTreeWidgetItem* ResultsView::make_item(const std::string& path, const RowTexts& row) const {
  QStringList columns;
  columns.reserve(kColumnCount);
  for (const std::string& text : row.columns) columns.append(qt_text(text));
  auto* item = new QTreeWidgetItem(columns);
  // The path is stored as bytes because the conversion to QString replaces invalid UTF-8; row_path
  // could not give back such a file name from the cell text.
  item->setData(0, kPathRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
  return item;
}

// Draws columns 1-5 of the row again for its (new) mark; the drive column stays.
void ResultsView::redraw(std::size_t row, std::string_view mark) {
  QTreeWidgetItem* item = topLevelItem(static_cast<int>(row));
  const std::string path = row_path(row);
  const RowTexts texts_of_row = row_texts(path, mark, texts());
  for (int c = 1; c <= 5; ++c) item->setText(c, qt_text(texts_of_row.columns[static_cast<std::size_t>(c)]));
}

const vr::Texts& ResultsView::texts() const {
  static const NoTexts none;
  return texts_ ? *texts_ : none;
}

// Arrow and page keys are announced and then passed on, so their signal goes out before the tree
// moves the selection. The keys that return are used up here, which keeps the tree's own reaction
// to Enter or Space from running as well.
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
  QTreeWidget::keyPressEvent(event);
}

void ResultsView::mousePressEvent(QMouseEvent* event) {
  // The base class selects the clicked row first, so a slot called directly by the signal finds
  // the new row in current_row. The signal is also sent for a click below the last row.
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked_in_view();
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit double_clicked_in_view();
}

}  // namespace vr::search
