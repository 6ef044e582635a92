#pragma once
// The results state: the hidden lists behind the results view's rows, the copies total and the
// recorded row count; the texts of one row; the status texts; removing a row with the groups kept
// consistent. Standard C++ only: the view (results_view.h) draws what these functions compute.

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

namespace vr::results {

// The hidden lists run parallel to the view's rows (entry k belongs to row k), but their lengths
// may differ from the view's: a clear empties the view only, and a single confirmed pair records
// paths without marks.
struct ResultsState {
  std::vector<std::string> paths;  // row path list: the full path of each row's file
  std::vector<std::string> marks;  // group mark list: "0" or "1" per row
  // What the search or the reload saw of each row's file (none: nothing could be seen), parallel
  // to paths; an act on a row's file goes on only while it still has it (row_files.h).
  std::vector<std::optional<FileIdentity>> identities;
  std::int64_t copies_total = 0;  // entry sizes of the rows drawn since the last search or reload began
  std::size_t recorded_rows = 0;  // rows when the last search or reload ended or the list was saved
};

// What a row's texts are made from: its file's entry when the row was added and how they lie.
struct RowSource {
  vr::paths::EntryStat entry;  // size -1: a missing file
  bool indented = false;       // mark "1": columns 1-3 indented by six blanks
  bool bare_drive = false;     // a single confirmed pair's row: the drive column without blanks
};

// The cells of a row, one per column; out of range of nothing.
std::string drive_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string folder_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string name_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string size_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string date_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string time_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);
std::string empty_cell(const std::string& path, const RowSource& source, const vr::Texts& texts);

// A column of the results view: what the reset gives it, what its cells show.
struct Column {
  std::optional<vr::T> caption;  // none: the column has no caption
  int caption_blanks = 0;        // blanks before the caption
  int width = 0;                 // pixels, as the reset sets them and a header click restores them
  bool hidden = false;           // kept out of sight (and out of the header click)
  bool sheds_blanks = false;     // a text that does not fit loses its leading blanks, not its end
  std::string (*text)(const std::string& path, const RowSource& source, const vr::Texts& texts) = nullptr;
};

// The columns from left to right; a new column is a row here and its caption's entry.
inline constexpr std::array kColumns = {
    Column{vr::T::DriveColumn, 0, 40, false, false, drive_cell},
    Column{vr::T::FolderColumn, 29, 233, false, false, folder_cell},
    Column{vr::T::FileNameColumn, 27, 233, false, false, name_cell},
    Column{vr::T::SizeColumn, 5, 80, false, true, size_cell},
    Column{vr::T::CreationDateColumn, 0, 90, false, false, date_cell},
    Column{vr::T::CreationTimeColumn, 0, 100, false, false, time_cell},
    Column{std::nullopt, 0, 0, true, false, empty_cell},
};
inline constexpr int kColumnCount = static_cast<int>(kColumns.size());

// The column captions in the language of texts, with their leading blanks; empty for none.
std::array<std::string, kColumnCount> column_captions(const vr::Texts& texts);

// What one row shows, and the entry size of its file.
struct RowTexts {
  std::array<std::string, kColumnCount> columns;
  std::int64_t size = -1;
};

// The source of a row for path with group mark: a stat of the file now.
RowSource row_source(const std::string& path, std::string_view mark);
// Text of one column of the row (kColumns' text): mount point, folder and name as on disk, size,
// date and time of the exact modification time; empty out of range. Makes no stat.
std::string cell_text(const std::string& path, const RowSource& source, int column, const vr::Texts& texts);
// Every column of the row, as cell_text gives them.
RowTexts row_texts(const std::string& path, const RowSource& source, const vr::Texts& texts);

// Row display of path with group mark: the texts of row_source(path, mark).
RowTexts row_texts(const std::string& path, std::string_view mark, const vr::Texts& texts);

// row_source of paths[k] with marks[k] ("0" where the list has none) for the rows from begin to
// end (the result's [k - begin] is row k's). Where seen[k] holds what the search saw of row k's
// file (its size and modification time), that row needs no stat: its source is the one a stat
// that sees the same gives. Rows that need a stat are shared out among up to `threads` threads
// (0: the core count), one per 512 of them.
std::vector<RowSource> rows_sources(const std::vector<std::string>& paths,
                                    const std::vector<std::string>& marks,
                                    const std::vector<std::optional<FileIdentity>>& seen, std::size_t begin,
                                    std::size_t end, unsigned threads = 0);

// What a row adds to the copies total: a missing file (entry size -1) weighs nothing.
inline std::int64_t row_weight(std::int64_t entry_size) { return entry_size > 0 ? entry_size : 0; }
// What rows [begin, end) add to the copies total.
std::int64_t rows_weight(const std::vector<RowSource>& rows, std::size_t begin, std::size_t end);

// The rows of a single confirmed pair: a row of the first group whose drive column is the bare
// mount point, without the three leading blanks.
RowSource pair_row_source(const std::string& path);
RowTexts pair_row_texts(const std::string& path, const vr::Texts& texts);

// T::CopiesFoundZero: the action line of an empty view.
std::string empty_status_text(const vr::Texts& texts);
// T::CopiesFound, rows, T::TotalSizeWord and the size text of the total, separated by two blanks.
std::string rows_status_text(std::size_t rows, std::int64_t total, const vr::Texts& texts);

// The search's box at the row limit: the rows shown of the copies found, and that a search after
// a cleanup shows the rest (T::RowsCut with its numbers).
std::string rows_cut_text(std::size_t shown, std::size_t found, const vr::Texts& texts);
// A list read back at the row limit: the rows shown (T::ListRowsCut).
std::string list_rows_cut_text(std::size_t shown, const vr::Texts& texts);

// What removing the current row asks of the view and the hidden lists.
struct RowRemoval {
  bool happened = false;                     // false: there was no current row, nothing changes
  std::vector<std::size_t> rows;             // view rows to remove, ascending
  bool clear_lists = false;                  // the row path list and the group mark list are emptied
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

// Applies a planned removal to the row path list, the group mark list and the identities (entries
// that the lists do not hold are skipped).
void apply_row_removal(ResultsState& state, const RowRemoval& removal);

// The action line after a removal that happened: T::CopiesFoundZero when no row remains, else the
// T::CopiesFound form.
std::string removal_status_text(std::size_t rows_left, std::int64_t total, const vr::Texts& texts);

}  // namespace vr::results
