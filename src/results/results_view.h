#pragma once
// The results view: the report list of the found copies, one row per file, showing the results'
// records (results.h) and holding them with the copies total and the recorded row count.

#include <QTreeView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/protection.h"
#include "common/texts.h"
#include "results/arrangement.h"
#include "results/results.h"

class QActionGroup;
class QFontMetrics;
class QMenu;

namespace vr::results {

// What a size cell shows in room pixels: the text, without as many leading blanks as it must lose.
QString fitted_size_text(const QString& text, const QFontMetrics& metrics, int room);

class RowsModel;

// A report-style list over a model that shows the results' records: adding tens of thousands of
// rows costs no item per row, and a cell's text is made when it is painted.
class ResultsView : public QTreeView {
  Q_OBJECT

 public:
  explicit ResultsView(QWidget* parent = nullptr);

  // The records and counters. The rows the view shows change only through the functions below;
  // the counters and the records past the rows shown may be changed here.
  ResultsState& state() { return state_; }
  const ResultsState& state() const { return state_; }

  // Empties the view (not the records) and sets the captions and widths; the texts are kept for
  // the size units of the rows drawn later.
  void reset_view(const vr::Texts& texts);
  // Sets the captions and widths in the given language; the rows stay, their sizes in its units.
  void set_headers(const vr::Texts& texts);
  // Sets the widths of the columns in sight back to the reset's; the header click does this.
  void restore_widths();
  // The protected folders: a row whose file lies in one shows a lock in its drive column, with a
  // tool tip that says so.
  void set_protection(Protection protection);
  // The protected folder that holds the row's file; none when none does.
  std::optional<std::string> protected_by(std::size_t row) const;

  // Replaces the records by rows, with their marks recorded or not; the view shows none of them.
  void record(std::vector<Row> rows, bool marked);
  // Row display of the next `count` records the view does not show (fewer when the records end):
  // each drawn from a stat of its file now, its entry size added to the copies total (a missing
  // file adds nothing). Returns what they added.
  std::int64_t draw_rows(std::size_t count);
  // Shows the next `count` records as they were drawn beforehand (see_rows); what they weigh is
  // the caller's to count.
  void show_rows(std::size_t count);
  // Draws every row shown again from a stat of its file now; the copies total stays.
  void redraw_rows();
  // Shows the records of the groups the filter passes, up to the view's limit (kViewRows), as
  // they were drawn; the copies total stays.
  void show_passing();

  // The records become those given (as they stood before a cleanup that was taken back), in the
  // view's order and arrangement; the view shows none of them until arranged again.
  void restore(ResultsState state);
  // Puts every record in the arrangement's order and shows the groups that pass, up to the view's
  // limit, the first row selected; the copies total stays. New records (record, clear_records)
  // come in the order given, every group shown.
  Arranged arrange(const Arrangement& arrangement);
  const Arrangement& arrangement() const { return arrangement_; }
  const Arranged& arranged() const { return arranged_; }
  // The arrangement hides groups of the records (its filter, or the copies across folders).
  bool hides_groups() const { return state_.passing() < state_.rows.size(); }
  // The new records are all in place and may be arranged (a search, a reload ended).
  void settle() { emit records_settled(); }

  // Row display of path with group mark ("0" or "1") after the last record: records it and draws
  // it (records the view no longer shows are forgotten first). Returns the entry size (-1 for a
  // missing file).
  std::int64_t add_row(const std::string& path, std::string_view mark);
  // The same for a file of a single confirmed pair: no mark, the drive column without blanks.
  std::int64_t add_pair_row(const std::string& path);

  // Takes the rows away from the records and the view (take_rows) and draws again the rows shown
  // whose marks changed.
  void take_rows(const std::vector<std::size_t>& rows);
  // Carries out a planned row removal on the records and the view: removes the rows, draws the
  // re-marked rows again and selects the planned row.
  void apply(const RowRemoval& removal);
  // Empties the view and forgets every record.
  void clear_records();
  // Empties the view; the records stay.
  void clear_rows();

  // The selected row, or none.
  std::optional<std::size_t> current_row() const;
  // Selects the row and makes it current; out of range clears the selection.
  void select_row(std::size_t row);
  // Full path of the row's file; empty out of range.
  std::string row_path(std::size_t row) const;
  // Text of a cell, UTF-8; empty out of range.
  std::string cell_text(std::size_t row, int column) const;
  int rowCount() const;
  // Caption of a column as shown.
  QString caption(int column) const;
  // Where the row stands in the view's viewport (empty when out of range).
  QRect row_rect(std::size_t row) const;

 signals:
  // A right click or the menu key asks for the popup menu at this global position.
  void popup_requested(const QPoint& global_pos);
  // Keys, sent when the key goes down, before the view moves its selection.
  void up_pressed();
  void down_pressed();
  void page_pressed();
  void enter_pressed();
  void delete_pressed();
  void space_pressed();
  void backspace_pressed();
  void escape_pressed();
  // Mouse, sent after the view has handled the press.
  void clicked_in_view();
  void double_clicked_in_view();
  // A click on a column's header, or an entry of the header's menu, asks for the groups in that
  // order (a GroupOrder; column for GroupOrder::Column).
  void sort_requested(int order, int column);
  // New records replaced the old ones, in the order given; settled: they are all in place.
  void records_replaced();
  void records_settled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Adds `count` more records to the view's rows (up to the records' end).
  void show_more(std::size_t count);
  // Appends a record after the rows shown and shows it.
  std::int64_t append_row(Row row);

  // The header's menu of the orders besides the columns, its entries checked by the order shown.
  void show_header_menu(const QPoint& pos);
  void check_order();
  // The header's arrow on the column the groups are sorted by, pointing their way; none for the
  // search's order and the menu's orders.
  void show_sort();

  ResultsState state_;
  RowsModel* rows_ = nullptr;  // shows state_
  Arrangement arrangement_;
  Arranged arranged_;
  QMenu* header_menu_ = nullptr;
  QActionGroup* orders_ = nullptr;
};

}  // namespace vr::results
