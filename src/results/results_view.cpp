/*
 * Shows the result records as a flat list in a tree view. The view owns the state, and a table
 * model reads it by reference and makes the cell texts when they are asked for. Records usually
 * arrive first with nothing shown, and the count of shown rows then grows or is recomputed.
 * Changes that affect the shown rows run inside the model's insert, remove or reset, so that Qt's
 * row count and the records stay in step. Keys, clicks and sort wishes leave as signals; the
 * sorting itself happens when arrange is called.
 */
#include "results/results_view.h"

#include <QAbstractTableModel>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <algorithm>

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

// The length is passed on, so the end does not depend on a closing zero. Bytes that are not valid
// UTF-8 become replacement characters: the result is for showing, while row_path gives a path as
// recorded.
QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The lock of a protected row: a shackle over a body, drawn at the screen's pixel ratio.
QIcon lock_icon(qreal ratio) {
  constexpr int kSide = 12;
  // At ratio 2 the picture has 24 by 24 pixels. With the ratio set before the painter starts, the
  // drawing below still counts in 12 by 12 units.
  QPixmap picture(QSize(kSide, kSide) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(150, 110, 20), 1.6));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn: the upper half of
  // a box from y 0.8 to 7.8. It ends at half height, 4.3, where the two side lines begin.
  painter.drawArc(QRectF(3, 0.8, 6, 7), 0, 180 * 16);
  painter.drawLine(QPointF(3, 4.3), QPointF(3, 6));
  painter.drawLine(QPointF(9, 4.3), QPointF(9, 6));
  painter.setPen(QPen(QColor(120, 85, 10), 1));
  painter.setBrush(QColor(222, 170, 40));
  // Drawn after the shackle, whose sides reach down to 6, so that the body, starting at 5.5,
  // covers their ends.
  painter.drawRoundedRect(QRectF(1.5, 5.5, 9, 6), 1.2, 1.2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(90, 60, 0));
  painter.drawEllipse(QPointF(6, 8.2), 1, 1);
  return QIcon(picture);
}

// A column that sheds blanks (the size): an indented text that does not fit loses its leading
// blanks, not its unit.
class SizeCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The base call fills in the text, so it must come first. Only the painted copy is shortened;
  // the model keeps the whole text. A column 80 pixels wide leaves 80 - 2 * 4 = 72 for it.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int room = option->rect.width() - 2 * kCellMargin;
    option->text = fitted_size_text(option->text, option->fontMetrics, room);
  }
};

}  // namespace

// The records the view shows, as a table: a cell's text is made when the view asks for it, so only
// the rows painted cost their texts. The view changes the records and tells the model around it.
class RowsModel : public QAbstractTableModel {
 public:
  // The state is referenced, not copied: every call sees the records as they are at that moment,
  // and the state must stay in place as long as the model is used.
  RowsModel(const ResultsState& state, QObject* parent) : QAbstractTableModel(parent), state_(state) {}

  // Rows have no children. A tree view asks for them with a valid parent, and any answer but 0
  // would nest the table in itself.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kColumnCount;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole) return text(row, index.column());
    // The drive column of a protected row: the lock and its tool tip.
    if (index.column() != 0 || (role != Qt::DecorationRole && role != Qt::ToolTipRole) || !is_protected(row))
      return {};
    if (role == Qt::ToolTipRole) return qt_text(texts_->text(T::ProtectedRowTip));
    // Made when a protected row first needs it and then kept, hence mutable in a const method. The
    // pixel ratio is the one the application reports at that moment.
    if (lock_.isNull()) lock_ = lock_icon(qApp->devicePixelRatio());
    return lock_;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Before the first set_captions the list is empty, so the size check also covers a header
    // painted early.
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

  // The rows shown: never more than the records.
  std::size_t shown() const { return std::min(state_.shown, state_.rows.size()); }

  // Protection is not stored per row but looked up when a cell is asked for, so a new one needs no
  // change to the records, only a repaint of the shown rows.
  void set_protection(Protection protection) {
    protection_ = std::move(protection);
    changed(0, shown());
  }
  bool is_protected(std::size_t row) const { return protected_by(row).has_value(); }
  std::optional<std::string> protected_by(std::size_t row) const {
    if (row >= shown() || protection_.empty()) return std::nullopt;
    return protection_.folder_of(state_.rows[row].path);
  }

  QString text(std::size_t row, int column) const {
    if (row >= shown() || column < 0 || column >= kColumnCount) return {};
    return qt_text(cell_text(state_.rows[row], column, *texts_));
  }

  void set_captions(const QStringList& captions) {
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
  }
  // The texts in the given language: the size column in its units.
  void set_texts(const vr::Texts& texts) {
    // Only the address is kept: the table must live until another one is set, since each later
    // paint reads from it.
    texts_ = &texts;
    changed(0, shown());
  }

  // What the view does to the records, told to the views of the model: rows [first, end) come or
  // go, every row may change, or rows [first, end) are drawn again.
  template <typename Change>
  void insert(std::size_t first, std::size_t end, const Change& change) {
    // Qt takes the last row inclusively, hence end - 1; the range must not be empty. The change
    // has to raise the shown count by exactly end - first, or Qt's row count and the model's part
    // ways.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(end) - 1);
    change();
    endInsertRows();
  }
  template <typename Change>
  void remove(std::size_t first, std::size_t end, const Change& change) {
    // The rows must still be there when this is called, so the records change only between the
    // begin and end calls.
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end) - 1);
    change();
    endRemoveRows();
  }
  template <typename Change>
  void reset(const Change& change) {
    // For changes that are not one run of rows. Qt drops the selection here, so a caller that
    // wants a row selected must select it afterwards.
    beginResetModel();
    change();
    endResetModel();
  }
  void changed(std::size_t first, std::size_t end) {
    if (first >= end) return;
    emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(end) - 1, kColumnCount - 1));
  }

 private:
  static const vr::Texts& no_texts() {
    static const NoTexts none;
    return none;
  }

  const ResultsState& state_;
  QStringList captions_;
  const vr::Texts* texts_ = &no_texts();
  Protection protection_;
  mutable QIcon lock_;
};

// Takes off one leading blank at a time until the text fits. If each character were 6 pixels wide,
// six blanks and eight characters would need 84; in a room of 72 two blanks go. With no blanks
// left, the text comes back even if it is still too wide.
QString fitted_size_text(const QString& text, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(text) <= room) return text;
  QString shown = text;
  while (shown.startsWith(' ') && metrics.horizontalAdvance(shown) > room) shown.remove(0, 1);
  return shown;
}

ResultsView::ResultsView(QWidget* parent) : QTreeView(parent), rows_(new RowsModel(state_, this)) {
  setModel(rows_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // keeps adding tens of thousands of rows cheap
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Otherwise the tree view would call the model's own sort on a header click, which knows nothing
  // of groups.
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

  // A click sorts the groups by the column and sets the widths back, as it always did.
  connect(head, &QHeaderView::sectionClicked, this, [this](int column) {
    // The widths come back for any clicked column, also one that sorts nothing.
    restore_widths();
    const auto c = static_cast<std::size_t>(column);
    if (c < kColumns.size() && kColumns[c].key && !kColumns[c].hidden)
      emit sort_requested(static_cast<int>(GroupOrder::Column), column);
    // The header turns its arrow on a click by itself; it shows the order the groups stand in.
    show_sort();
  });
  head->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(head, &QWidget::customContextMenuRequested, this, &ResultsView::show_header_menu);
  header_menu_ = new QMenu(this);
  header_menu_->setObjectName("HeaderMenu");
  orders_ = new QActionGroup(this);
  // At most one entry is checked, and none may be: check_order leaves them all unchecked when the
  // order in force matches no entry.
  orders_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const GroupOrderInfo& info : kGroupOrders) {
    // The entries stand in the order of kGroupOrders, and set_headers gives them their texts by
    // position. Until then they are blank.
    QAction* entry = header_menu_->addAction(QString());
    entry->setCheckable(true);
    entry->setData(static_cast<int>(info.value));
    orders_->addAction(entry);
    const int order = static_cast<int>(info.value);
    connect(entry, &QAction::triggered, this, [this, order] { emit sort_requested(order, 0); });
  }
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { emit popup_requested(viewport()->mapToGlobal(pos)); });
}

void ResultsView::reset_view(const vr::Texts& texts) {
  clear_rows();
  set_headers(texts);
}

// Only the shown count goes to 0; the records, their marks and the copies total stay.
void ResultsView::clear_rows() {
  if (state_.shown == 0) return;
  rows_->reset([this] { state_.shown = 0; });
}

// Marks and arrangement go with the records they describe. The signal comes last, when view and
// header already agree with the empty state.
void ResultsView::clear_records() {
  rows_->reset([this] {
    state_.rows.clear();
    state_.shown = 0;
    state_.marked = 0;
    arrangement_ = {};
    arranged_ = {};
  });
  show_sort();
  emit records_replaced();
}

void ResultsView::set_headers(const vr::Texts& texts) {
  rows_->set_texts(texts);
  QStringList captions;
  for (const auto& caption : column_captions(texts)) captions << qt_text(caption);
  rows_->set_captions(captions);
  const QList<QAction*> entries = header_menu_->actions();
  for (std::size_t k = 0; k < kGroupOrders.size() && k < static_cast<std::size_t>(entries.size()); ++k) {
    entries[static_cast<qsizetype>(k)]->setText(qt_text(texts.text(kGroupOrders[k].caption)));
  }
  for (int c = 0; c < kColumnCount; ++c) {
    const Column& column = kColumns[static_cast<std::size_t>(c)];
    setColumnWidth(c, column.width);
    setColumnHidden(c, column.hidden);
  }
}

void ResultsView::restore_widths() {
  for (int c = 0; c < kColumnCount; ++c) {
    const Column& column = kColumns[static_cast<std::size_t>(c)];
    // Qt reports a width of 0 for a hidden column, so it is left out of the comparison.
    if (!column.hidden && columnWidth(c) != column.width) setColumnWidth(c, column.width);
  }
}

void ResultsView::set_protection(Protection protection) { rows_->set_protection(std::move(protection)); }

std::optional<std::string> ResultsView::protected_by(std::size_t row) const {
  return rows_->protected_by(row);
}

int ResultsView::rowCount() const { return rows_->rowCount(); }

QString ResultsView::caption(int column) const {
  return rows_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QRect ResultsView::row_rect(std::size_t row) const {
  if (row >= static_cast<std::size_t>(rowCount())) return {};
  return visualRect(rows_->index(static_cast<int>(row), 0));
}

void ResultsView::record(std::vector<Row> rows, bool marked) {
  const auto replace = [&] {
    // The count must be read before the rows are moved away on the next line.
    state_.marked = marked ? rows.size() : 0;
    state_.rows = std::move(rows);
    state_.shown = 0;
    arrangement_ = {};
    arranged_ = {};
  };
  // With nothing shown the model has 0 rows before and after, so the views need not be told.
  if (state_.shown == 0) {
    replace();
  } else {
    rows_->reset(replace);
  }
  show_sort();
  emit records_replaced();
}

// Shows up to count further records, stopping at the last one. With 10 records, 4 shown and a
// count of 20, the end is 4 + min(20, 6) = 10. The subtraction cannot wrap, since the model's
// shown count never exceeds the records.
void ResultsView::show_more(std::size_t count) {
  const std::size_t first = rows_->shown();
  const std::size_t end = first + std::min(count, state_.rows.size() - first);
  if (end == first) return;
  rows_->insert(first, end, [&] { state_.shown = end; });
}

std::int64_t ResultsView::draw_rows(std::size_t count) {
  const std::size_t first = rows_->shown();
  const std::size_t end = first + std::min(count, state_.rows.size() - first);
  // The file entries are filled in before the rows are shown, so that the first paint and the sum
  // below already have them. The sum returned is that of these rows alone.
  for (std::size_t k = first; k < end; ++k) draw_row(state_.rows[k]);
  const std::int64_t sum = rows_weight(state_.rows, first, end);
  show_more(end - first);
  state_.copies_total += sum;
  return sum;
}

// Unlike draw_rows, this reads no file and leaves the copies total alone; the rows appear with the
// entries they already hold.
void ResultsView::show_rows(std::size_t count) { show_more(count); }

void ResultsView::redraw_rows() {
  const std::size_t shown = rows_->shown();
  for (std::size_t k = 0; k < shown; ++k) draw_row(state_.rows[k]);
  rows_->changed(0, shown);
}

void ResultsView::show_passing() {
  rows_->reset([this] { state_.shown = std::min(state_.passing(), kViewRows); });
}

// The total, the marks and the equality come back with the state, but no row is shown: the caller
// has to show them afterwards.
void ResultsView::restore(ResultsState state) {
  rows_->reset([&] {
    state_ = std::move(state);
    state_.shown = 0;
  });
}

Arranged ResultsView::arrange(const Arrangement& arrangement) {
  rows_->reset([&] {
    arrangement_ = arrangement;
    // This may reorder records and change which are hidden, so it runs inside the reset, and the
    // shown count is worked out after it. The first row is then selected, as the reset dropped the
    // selection.
    arranged_ = vr::results::arrange(state_, arrangement);
    state_.shown = std::min(state_.passing(), kViewRows);
  });
  show_sort();
  if (rowCount() > 0) select_row(0);
  return arranged_;
}

void ResultsView::show_header_menu(const QPoint& pos) {
  // Triggering an entry toggles its check mark by itself, so the marks are set from the
  // arrangement each time the menu opens.
  check_order();
  header_menu_->popup(header()->viewport()->mapToGlobal(pos));
}

void ResultsView::show_sort() {
  QHeaderView* head = header();
  const GroupSort& sort = arrangement_.sort;
  if (sort.by != GroupOrder::Column) {
    head->setSortIndicatorShown(false);
    return;
  }
  head->setSortIndicator(sort.column, sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  head->setSortIndicatorShown(true);
}

void ResultsView::check_order() {
  for (QAction* entry : orders_->actions()) {
    entry->setChecked(entry->data().toInt() == static_cast<int>(arrangement_.sort.by));
  }
}

std::int64_t ResultsView::append_row(Row row) {
  // Records past the shown ones go first, so that the new row lands right below the last visible
  // one and show_more(1) shows it. The model need not hear of it, as it never counted them.
  if (state_.rows.size() > state_.shown) {
    state_.rows.erase(state_.rows.begin() + static_cast<std::ptrdiff_t>(state_.shown), state_.rows.end());
  }
  if (!state_.rows.empty()) {
    const Row& above = state_.rows.back();
    // A change of mark starts a new group: marks 0, 0, 1 give groups 0, 0, 1. A first row keeps
    // the group it came with.
    row.group = above.group + (row.mark != above.mark ? 1 : 0);
  }
  // Read before the row is moved into the records.
  const std::int64_t size = row.entry.size;
  state_.rows.push_back(std::move(row));
  show_more(1);
  state_.copies_total += row_weight(size);
  return size;
}

std::int64_t ResultsView::add_row(const std::string& path, std::string_view mark) {
  return append_row(drawn_row(path, mark));
}

std::int64_t ResultsView::add_pair_row(const std::string& path) {
  // Both rows of a pair get the same mark, so append_row keeps them in one group.
  Row row = drawn_row(path, "0");
  row.bare_drive = true;
  return append_row(std::move(row));
}

void ResultsView::take_rows(const std::vector<std::size_t>& rows) {
  const std::size_t shown = rows_->shown();
  std::vector<std::size_t> in_view;
  // Rows not shown are left out here, but the full list still goes to the records.
  for (std::size_t row : rows) {
    if (row < shown) in_view.push_back(row);
  }
  std::optional<std::size_t> changed;
  const auto take = [&] { changed = vr::results::take_rows(state_, rows); };
  // The indices must ascend, as front and back are taken for the ends. Rows 4 and 5 are one run (5
  // - 4 + 1 = 2) and are removed in place; rows 4 and 7 span 4 but number 2, so the model is
  // reset, as it also is when all shown rows go.
  if (in_view.empty()) {
    take();
  } else if (in_view.size() < shown && in_view.back() - in_view.front() + 1 == in_view.size()) {
    rows_->remove(in_view.front(), in_view.back() + 1, take);
  } else {
    rows_->reset(take);
  }
  // The re-marked rows are drawn again, as the row display draws them.
  if (changed) {
    // Counted again, as the removal may have shrunk the view. If the first changed record lies
    // past it, nothing is drawn.
    const std::size_t now_shown = rows_->shown();
    for (std::size_t k = *changed; k < now_shown; ++k) draw_row(state_.rows[k]);
    rows_->changed(*changed, now_shown);
  }
}

void ResultsView::apply(const RowRemoval& removal) {
  if (!removal.happened) return;
  if (removal.clear_lists) {
    clear_records();
  } else {
    take_rows(removal.rows);
  }
  // The row to select is numbered as after the removal, so this has to follow it.
  if (removal.select) {
    select_row(*removal.select);
  } else {
    clearSelection();
  }
}

// Goes by the selection, not by Qt's current index, which can outlive clearSelection. Single
// selection makes the first row the only one.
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
  if (row >= rows_->shown()) return {};
  return state_.rows[row].path;
}

std::string ResultsView::cell_text(std::size_t row, int column) const {
  return rows_->text(row, column).toStdString();
}

// Arrow, page and Escape keys are signalled and then handed to the tree view, so a directly
// connected slot runs before the selection moves. Enter, Delete, Space and Backspace end here,
// which keeps the tree view's own handling of them out.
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
    case Qt::Key_Escape:
      emit escape_pressed();
      break;
    default:
      break;
  }
  QTreeView::keyPressEvent(event);
}

void ResultsView::mousePressEvent(QMouseEvent* event) {
  // The base call comes first, so the clicked row is already selected when the signal goes out,
  // the reverse of the arrow keys. A click below the last row is signalled too.
  QTreeView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked_in_view();
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  // Qt delivers an ordinary press before the double click, so clicked_in_view has normally been
  // sent already.
  if (event->button() == Qt::LeftButton) emit double_clicked_in_view();
}

}  // namespace vr::results
