#pragma once
// The results: one record per row of the results view (its file, its group mark and group, what
// was seen of the file and what the row shows), how many of them the view shows, the copies total
// and the recorded row count; the texts of one row; the status texts; taking rows away with the
// groups kept consistent. Standard C++ only: the view (results_view.h) shows these records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "common/safe_path.h"
#include "common/size_text.h"
#include "common/texts.h"

namespace vr::search {
class Workers;
}

namespace vr::results {

// Whether the rows' files were found equal by this process's own search (checking that a file is
// still the one seen is enough), or the rows come from a file (a reloaded copy list, a saved list, a
// list given on the command line) whose equality must be proved again, byte for byte, before any
// act that takes a file away or replaces it.
enum class Equality { proved, from_file };

// One row: entry k of the row path list, of the group mark list and of what was seen, together.
struct Row {
  std::string path;       // the full path of the row's file
  char mark = '0';        // its group mark: the rows of a group share it, and it alternates by group
  std::size_t group = 0;  // the number of its group, from 0 in row order
  // What the search or the reload saw of the file (none: nothing could be seen); an act on the
  // row's file goes on only while it still has it (row_files.h).
  std::optional<FileIdentity> seen;
  // What the row shows, from when it was drawn: the file's entry (size -1: a missing file), and a
  // drive column without its blanks (a single confirmed pair's rows).
  vr::paths::EntryStat entry;
  bool bare_drive = false;
  std::size_t order = 0;  // its place in the order the search or the list gave the rows
  bool hidden = false;    // its group is not among those the view's filter shows (they stand last)

  bool indented() const { return mark == '1'; }  // columns 1-3 indented by six blanks
};

// The most rows the view shows; the search keeps every group beside them.
inline constexpr std::size_t kViewRows = 32736;

// The records in the view's order: in the order the search or the list gave them until the view
// sorts its groups, and the groups its filter hides after the others. The view shows the first
// `shown` of them. Their count may differ from the view's: the view shows at most kViewRows, a
// clear empties the view only, and a stop while rows are drawn shows the rows drawn so far. The
// group mark list holds the marks of the first `marked` records only: a single confirmed pair
// records its paths without marks. The marks alternate by group in the view's order.
struct ResultsState {
  std::vector<Row> rows;
  std::size_t shown = 0;
  std::size_t marked = 0;
  std::int64_t copies_total = 0;  // entry sizes of the rows drawn since the last search or reload began
  std::size_t recorded_rows = 0;  // records when the last search or reload ended or the list was saved
  Equality equality = Equality::proved;
  bool every_group = true;  // the records hold every group found (a list read back may be cut)

  // The entries of the group mark list.
  std::size_t mark_count() const { return marked < rows.size() ? marked : rows.size(); }
  // The records of the groups the filter shows: the first ones, up to the first hidden.
  std::size_t passing() const;
  // Rows were taken away since the rows were recorded (not merely hidden by the filter).
  bool edited() const { return !rows.empty() && rows.size() < recorded_rows && mark_count() > 0; }
  // The row path list and the group mark list ("0" or "1" per row), in the view's order.
  std::vector<std::string> paths() const;
  std::vector<std::string> marks() const;
  // The records' indices in the order the search or the list gave them.
  std::vector<std::size_t> given_order() const;
};

// The rows as a list file holds them: the first `limit` records in the order the search or the
// list gave them, whatever the view's order and filter, with marks that alternate by group from
// "0" (none where the records have no marks).
struct ListedRows {
  std::vector<std::string> paths;
  std::vector<std::string> marks;
};
ListedRows listed_rows(const ResultsState& state, std::size_t limit = kViewRows);

// Records for paths with the marks ('0' where marks has none), numbered by group (a group is a run
// of equal marks); nothing seen or drawn yet.
std::vector<Row> make_rows(std::vector<std::string> paths, const std::vector<std::string>& marks);
// The rows of a single confirmed pair: no mark, one group, the drive column without blanks.
std::vector<Row> pair_rows(std::string earlier, std::string later);

// Takes the rows away (indices ascending; those past the records are skipped), from the records
// and, where it shows them, from the view. With marks recorded, the groups that stay alternate
// their marks again, from the first record's mark as it was (a group that lost a pair moves up and
// swaps its mark; a record past the marks keeps none). The one way rows leave the results. Returns the first
// record whose mark changed, which the view draws again from there on.
std::optional<std::size_t> take_rows(ResultsState& state, const std::vector<std::size_t>& rows);

// Draws the row: its entry from a stat of its file now.
void draw_row(Row& row);
// A row for path with group mark ("1" indents it), drawn.
Row drawn_row(const std::string& path, std::string_view mark);

// Makes the entries of rows [begin, end) (those past the records skipped) as a stat now would:
// what the search saw of a row's file (its size and modification time) where it saw it, else a
// stat. The rows that need a stat are shared out among the workers, one job per 512 of them;
// without workers, or with fewer such rows, they are made on this thread.
void see_rows(std::vector<Row>& rows, std::size_t begin, std::size_t end, search::Workers* workers);

// The cells of a row, one per column.
std::string drive_cell(const Row& row, const vr::Texts& texts);
std::string folder_cell(const Row& row, const vr::Texts& texts);
std::string name_cell(const Row& row, const vr::Texts& texts);
std::string size_cell(const Row& row, const vr::Texts& texts);
std::string date_cell(const Row& row, const vr::Texts& texts);
std::string time_cell(const Row& row, const vr::Texts& texts);
std::string empty_cell(const Row& row, const vr::Texts& texts);

// What groups are sorted by: a number, then a text (lower-cased where the column ignores case).
struct SortKey {
  std::int64_t number = 0;
  std::string text;
  auto operator<=>(const SortKey&) const = default;
};

// The sort keys of a row by column: the mount point, the folder's and the file's name without
// regard to case, the size, the modification time, its time of day.
SortKey drive_key(const Row& row);
SortKey folder_key(const Row& row);
SortKey name_key(const Row& row);
SortKey size_key(const Row& row);
SortKey date_key(const Row& row);
SortKey time_key(const Row& row);

// A column of the results view: what the reset gives it, what its cells show, what a click on
// its header sorts the groups by.
struct Column {
  std::optional<vr::T> caption;  // none: the column has no caption
  int caption_blanks = 0;        // blanks before the caption
  int width = 0;                 // pixels, as the reset sets them and a header click restores them
  bool hidden = false;           // kept out of sight (and out of the header click)
  bool sheds_blanks = false;     // a text that does not fit loses its leading blanks, not its end
  std::string (*text)(const Row& row, const vr::Texts& texts) = nullptr;
  SortKey (*key)(const Row& row) = nullptr;  // none: the column sorts nothing
};

// The columns from left to right; a new column is a row here and its caption's entry.
inline constexpr std::array kColumns = {
    Column{vr::T::DriveColumn, 0, 40, false, false, drive_cell, drive_key},
    Column{vr::T::FolderColumn, 29, 233, false, false, folder_cell, folder_key},
    Column{vr::T::FileNameColumn, 27, 233, false, false, name_cell, name_key},
    Column{vr::T::SizeColumn, 5, 80, false, true, size_cell, size_key},
    Column{vr::T::CreationDateColumn, 0, 90, false, false, date_cell, date_key},
    Column{vr::T::CreationTimeColumn, 0, 100, false, false, time_cell, time_key},
    Column{std::nullopt, 0, 0, true, false, empty_cell, nullptr},
};
inline constexpr int kColumnCount = static_cast<int>(kColumns.size());

// The column captions in the language of texts, with their leading blanks; empty for none.
std::array<std::string, kColumnCount> column_captions(const vr::Texts& texts);

// Text of one column of the row (kColumns' text): mount point, folder and name as on disk, size,
// date and time of the exact modification time; empty out of range. Makes no stat.
std::string cell_text(const Row& row, int column, const vr::Texts& texts);

// What one row shows, and the entry size of its file.
struct RowTexts {
  std::array<std::string, kColumnCount> columns;
  std::int64_t size = -1;
};
// Every column of the row, as cell_text gives them.
RowTexts row_texts(const Row& row, const vr::Texts& texts);
// Row display of path with group mark: the texts of drawn_row(path, mark).
RowTexts row_texts(const std::string& path, std::string_view mark, const vr::Texts& texts);
// The row display of a single confirmed pair's file: the drive column is the bare mount point,
// without the three leading blanks.
RowTexts pair_row_texts(const std::string& path, const vr::Texts& texts);

// What a row adds to the copies total: a missing file (entry size -1) weighs nothing.
inline std::int64_t row_weight(std::int64_t entry_size) { return entry_size > 0 ? entry_size : 0; }
// What rows [begin, end) add to the copies total, as they were drawn.
std::int64_t rows_weight(const std::vector<Row>& rows, std::size_t begin, std::size_t end);

// T::CopiesFoundZero: the action line of an empty view.
std::string empty_status_text(const vr::Texts& texts);
// T::CopiesFound, rows, T::TotalSizeWord and the size text of the total, separated by two blanks.
std::string rows_status_text(std::size_t rows, std::int64_t total, const vr::Texts& texts);

// The search's box at the row limit: the rows shown of the copies found, and that a search after
// a cleanup shows the rest (T::RowsCut with its numbers).
std::string rows_cut_text(std::size_t shown, std::size_t found, const vr::Texts& texts);
// A list read back at the row limit: the rows shown (T::ListRowsCut).
std::string list_rows_cut_text(std::size_t shown, const vr::Texts& texts);

// What removing the current row asks of the view and the records.
struct RowRemoval {
  bool happened = false;                     // false: there was no current row, nothing changes
  std::vector<std::size_t> rows;             // view rows to remove, ascending
  bool clear_lists = false;                  // every record goes, also those the view does not show
  std::optional<std::size_t> inverted_from;  // after the removal, the marks from this row on are
                                             // inverted and those rows drawn again
  std::optional<std::size_t> select;         // row to select after the removal
  bool view_empty = false;                   // no row remains: result commands off, reload on when the
                                             // copy list exists
};

// Plans the removal of row `current` of a view of view_rows rows, keeping the groups consistent:
// all marks equal, no marks or a view of two rows remove one row (two rows: all of them); a group
// of three or more loses the row; a group of two goes whole and the later groups swap marks; a
// group of one stays. Pure: the state is only read.
RowRemoval plan_row_removal(const ResultsState& state, std::size_t view_rows,
                            std::optional<std::size_t> current);

// Carries out a planned removal on the records through take_rows (every record when the plan
// clears the lists); returns the first record whose mark changed.
std::optional<std::size_t> apply_row_removal(ResultsState& state, const RowRemoval& removal);

// The action line after a removal that happened: T::CopiesFoundZero when no row remains, else the
// T::CopiesFound form.
std::string removal_status_text(std::size_t rows_left, std::int64_t total, const vr::Texts& texts);

}  // namespace vr::results
