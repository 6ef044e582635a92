#pragma once
// The results view: the report list of the found copies, one row per file, with the results
// state (row path list, group mark list, copies total, recorded row count) behind it.

#include <QTreeView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"
#include "results/results.h"

class QFontMetrics;

namespace vr::results {

// What a size cell shows in room pixels: the text, without as many leading blanks as it must lose.
QString fitted_size_text(const QString& text, const QFontMetrics& metrics, int room);

class RowsModel;

// A report-style list over a model of the rows' texts: adding tens of thousands of rows costs no
// item per row, and the view lays itself out once per batch.
class ResultsView : public QTreeView {
  Q_OBJECT

 public:
  explicit ResultsView(QWidget* parent = nullptr);

  // The hidden lists and counters; the search and the reload fill the lists before drawing rows.
  ResultsState& state() { return state_; }
  const ResultsState& state() const { return state_; }

  // Empties the view (not the hidden lists) and sets the captions and widths; the texts are kept
  // for the size units of the rows drawn later.
  void reset_view(const vr::Texts& texts);
  // Sets the captions and widths in the given language; the rows stay, their sizes in its units.
  void set_headers(const vr::Texts& texts);
  // Sets the widths of the columns in sight back to the reset's; the header click does this.
  void restore_widths();

  // Row display: appends a row for path with group mark and adds its entry size to the copies
  // total (a missing file adds nothing); returns the entry size (-1 for a missing file).
  std::int64_t add_row(const std::string& path, std::string_view mark);
  // Row display of a single confirmed pair's file: the drive column without its leading blanks.
  std::int64_t add_pair_row(const std::string& path);
  // Row display of paths[k] with marks[k] (mark "0" where the list has none) for k in
  // [begin, end), in one batch; returns what they added to the copies total.
  std::int64_t add_rows(const std::vector<std::string>& paths, const std::vector<std::string>& marks,
                        std::size_t begin, std::size_t end);

  // Rows added between begin_rows() and end_rows() enter the view together at the end, so the
  // view lays itself out once however many batches there were.
  void begin_rows();
  void end_rows();

  // Appends rows whose sources were made beforehand (rows_sources), sources[k] for paths[k], as
  // they are; what they weigh is the caller's to count (rows_weight).
  void add_made_rows(std::vector<std::string> paths, std::vector<RowSource> sources);

  // Carries out a planned row removal on the view and the hidden lists: removes the rows,
  // draws the re-marked rows again and selects the planned row.
  void apply(const RowRemoval& removal);

  // The selected row, or none.
  std::optional<std::size_t> current_row() const;
  // Selects the row and makes it current; out of range clears the selection.
  void select_row(std::size_t row);
  // Full path the row was drawn for (also after the hidden lists changed); empty out of range.
  std::string row_path(std::size_t row) const;
  // Text of a cell, UTF-8; empty out of range.
  std::string cell_text(std::size_t row, int column) const;
  int rowCount() const;
  // Caption of a column as shown.
  QString caption(int column) const;
  // Where the row stands in the view's viewport (empty when out of range).
  QRect row_rect(std::size_t row) const;
  // Empties the view; the hidden lists stay.
  void clear_rows();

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
  // Mouse, sent after the view has handled the press.
  void clicked_in_view();
  void double_clicked_in_view();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Appends made rows to the view, or to the batch between begin_rows() and end_rows().
  void append(std::vector<std::string> paths, std::vector<RowSource> sources);
  void redraw(std::size_t row, std::string_view mark);

  RowsModel* rows_ = nullptr;
  ResultsState state_;
  bool collecting_ = false;
  std::vector<std::string> collected_paths_;
  std::vector<RowSource> collected_sources_;
};

}  // namespace vr::results
