/*
 * Makes the records of the results view, fills in their file data, words their cells and removes
 * them. make_rows() or pair_rows() turn paths into records; see_rows() then fills each entry,
 * which the size and time cells, their sort keys and the weight sums read, so it has to run before
 * them. Removal takes two steps: plan_row_removal() picks the rows without changing anything, and
 * apply_row_removal() lets take_rows() compact the records and renew marks and groups. The records
 * may stand in another order than the one given, and listed_rows() finds the way back through
 * Row::order.
 */
#include "results/results.h"

#include <algorithm>
#include <limits>

#include "common/date_text.h"
#include "common/paths.h"
#include "common/text.h"
#include "results/mounts.h"
#include "search/search_context.h"

namespace vr::results {
namespace {

const std::string kIndent(6, ' ');

// Row to select when the view keeps `rows_left` rows and the wish is `wanted`: the last row when
// the wish is past the end, none when no row is left.
std::optional<std::size_t> clamp_selection(std::size_t wanted, std::size_t rows_left) {
  // Tested first because rows_left - 1 would wrap around at zero.
  if (rows_left == 0) return std::nullopt;
  return std::min(wanted, rows_left - 1);
}

// Removes the rows [first, first + count) that the view holds and plans the selection.
RowRemoval remove_rows(std::size_t first, std::size_t count, std::size_t view_rows,
                       std::size_t wanted_selection) {
  RowRemoval removal;
  removal.happened = true;
  // Pushed in ascending order, which take_rows() relies on, and cut at the end of the view.
  for (std::size_t r = first; r < first + count && r < view_rows; ++r) removal.rows.push_back(r);
  const std::size_t rows_left = view_rows - removal.rows.size();
  removal.select = clamp_selection(wanted_selection, rows_left);
  removal.view_empty = rows_left == 0;
  return removal;
}

// Every mark of the group mark list is the same.
bool all_marks_equal(const ResultsState& state) {
  // Also true for no mark or a single one, as the loop then has nothing to compare.
  const std::size_t marks = state.mark_count();
  for (std::size_t k = 1; k < marks; ++k) {
    if (state.rows[k].mark != state.rows[0].mark) return false;
  }
  return true;
}

char inverted(char mark) { return mark == '1' ? '0' : '1'; }

// The date-time text "dd.mm.yy hh:mm:ss" of the modification time, empty when there is none.
std::string stamp_of(const Row& row) {
  return row.entry.modified ? vr::date_time_text(*row.entry.modified) : std::string();
}

std::string indent_of(const Row& row) { return row.indented() ? kIndent : std::string(); }

// What stat() gave as the search saw it: the size and the whole seconds of the modification time.
vr::paths::EntryStat entry_seen(const FileIdentity& seen) {
  constexpr std::int64_t kNano = 1000000000;
  // Division truncates toward zero, so a negative time with a remainder needs one second less to
  // round down: -1.5 s gives -1 and then -2.
  const std::int64_t seconds = seen.modified_ns / kNano - (seen.modified_ns % kNano < 0 ? 1 : 0);
  return {seen.size, seconds};
}

}  // namespace

std::vector<std::string> ResultsState::paths() const {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const Row& row : rows) out.push_back(row.path);
  return out;
}

std::vector<std::string> ResultsState::marks() const {
  std::vector<std::string> out;
  out.reserve(mark_count());
  for (std::size_t k = 0; k < mark_count(); ++k) out.emplace_back(1, rows[k].mark);
  return out;
}

// Finds the first hidden row, which equals the number of passing rows because arrange() puts the
// hidden groups last. With nothing hidden it is the number of rows.
std::size_t ResultsState::passing() const {
  const auto first_hidden = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.hidden; });
  return static_cast<std::size_t>(first_hidden - rows.begin());
}

// Returns positions in `rows` and leaves the rows where they are. The stable sort keeps rows of
// equal order as they stand.
std::vector<std::size_t> ResultsState::given_order() const {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return rows[a].order < rows[b].order; });
  return order;
}

// The limit cuts the list in the given order, not the view's, and hidden rows are listed like the
// others.
ListedRows listed_rows(const ResultsState& state, std::size_t limit) {
  ListedRows out;
  const std::vector<std::size_t> order = state.given_order();
  const std::size_t count = std::min(limit, order.size());
  const bool marked = state.mark_count() > 0;
  out.paths.reserve(count);
  if (marked) out.marks.reserve(count);
  // The stored marks alternate in the view's order and would not alternate here, so they are
  // rebuilt from the group changes. Rows whose groups read 2, 2, 0, 0, 1, 1 in the given order get
  // 0, 0, 1, 1, 0, 0.
  char mark = '0';
  for (std::size_t k = 0; k < count; ++k) {
    const Row& row = state.rows[order[k]];
    out.paths.push_back(row.path);
    if (!marked) continue;
    if (k > 0 && row.group != state.rows[order[k - 1]].group) mark = inverted(mark);
    out.marks.emplace_back(1, mark);
  }
  return out;
}

// A group ends where the mark changes: marks 0, 0, 1, 1, 0 give groups 0, 0, 1, 1, 2. A missing
// mark counts as 0, so paths without marks all fall into one group.
std::vector<Row> make_rows(std::vector<std::string> paths, const std::vector<std::string>& marks) {
  std::vector<Row> rows(paths.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    Row& row = rows[k];
    row.order = k;
    row.path = std::move(paths[k]);
    row.mark = k < marks.size() && marks[k] == "1" ? '1' : '0';
    row.group = k == 0 ? 0 : rows[k - 1].group + (row.mark != rows[k - 1].mark ? 1 : 0);
  }
  return rows;
}

std::vector<Row> pair_rows(std::string earlier, std::string later) {
  std::vector<Row> rows(2);
  rows[0].path = std::move(earlier);
  rows[1].path = std::move(later);
  rows[1].order = 1;
  // Makes drive_cell() leave out the blanks it otherwise puts before the mount point.
  for (Row& row : rows) row.bare_drive = true;
  return rows;
}

// Takes out the rows at the given positions, which must be ascending, as both lists are walked
// once side by side. Returns the first remaining row whose mark changed, or none if the marks
// stayed as they were.
std::optional<std::size_t> take_rows(ResultsState& state, const std::vector<std::size_t>& rows) {
  std::vector<Row>& records = state.rows;
  if (rows.empty() || records.empty()) return std::nullopt;
  // Read before anything is taken, as this very record may go; the remaining groups start their
  // alternation from its mark.
  const char first_mark = records.front().mark;
  const std::size_t marks_before = state.mark_count();
  std::size_t kept = 0;
  std::size_t taken_shown = 0;
  std::size_t taken_marked = 0;
  auto next = rows.begin();
  for (std::size_t k = 0; k < records.size(); ++k) {
    while (next != rows.end() && *next < k) ++next;
    if (next != rows.end() && *next == k) {
      // Counts what is lost from the shown rows and from the marked ones separately. With 5 of 8
      // rows shown, taking rows 1 and 6 leaves 4 shown.
      taken_shown += k < state.shown ? 1 : 0;
      taken_marked += k < marks_before ? 1 : 0;
      continue;
    }
    // The check avoids moving a record onto itself, which could leave its strings empty.
    if (kept != k) records[kept] = std::move(records[k]);
    ++kept;
  }
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(kept), records.end());
  state.shown -= std::min(taken_shown, state.shown);
  state.marked = marks_before - taken_marked;

  // The groups that stay alternate again; their numbers close up.
  std::optional<std::size_t> changed;
  // Groups 0, 0, 1, 1, 2, 2 marked 0, 0, 1, 1, 0, 0 that lose rows 2 and 3 are left with groups 0,
  // 0, 2, 2. The loop renumbers them 0, 0, 1, 1 with the marks 0, 0, 1, 1, and `changed` is 2.
  char mark = first_mark;
  std::size_t group = 0;
  std::size_t old_group = records.empty() ? 0 : records.front().group;
  for (std::size_t k = 0; k < state.marked; ++k) {
    Row& row = records[k];
    // Compares with the old number, kept aside because row.group is overwritten at the end of each
    // pass.
    if (row.group != old_group) {
      old_group = row.group;
      mark = inverted(mark);
      ++group;
    }
    if (row.mark != mark && !changed) changed = k;
    row.mark = mark;
    row.group = group;
  }
  return changed;
}

// Always asks the file system, even if the row carries what the search saw; see_rows() is the one
// that prefers the latter.
void draw_row(Row& row) { row.entry = vr::paths::entry_stat(row.path); }

Row drawn_row(const std::string& path, std::string_view mark) {
  Row row;
  row.path = path;
  row.mark = mark == "1" ? '1' : '0';
  draw_row(row);
  return row;
}

// Fills the entries of rows [begin, end), on the calling thread or split among the workers. `rows`
// must not be resized meanwhile, since the jobs write into its elements.
void see_rows(std::vector<Row>& rows, std::size_t begin, std::size_t end, search::Workers* workers) {
  constexpr std::size_t kStatsPerJob = 512;
  // `end` is clamped first and `begin` then to it, so the range is never reversed when it becomes
  // iterators below.
  end = std::min(end, rows.size());
  begin = std::min(begin, end);
  const auto see = [&rows](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      Row& row = rows[k];
      row.entry = row.seen ? entry_seen(*row.seen) : vr::paths::entry_stat(row.path);
    }
  };
  // The rows seen cost less than a job; those that need a stat are shared out.
  const auto stats = static_cast<std::size_t>(std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                                                            rows.begin() + static_cast<std::ptrdiff_t>(end),
                                                            [](const Row& row) { return !row.seen; }));
  // Whole jobs only: fewer than 1024 rows in need of a stat give at most one job, and the calling
  // thread does the work itself.
  const std::size_t jobs = stats / kStatsPerJob;
  if (workers == nullptr || jobs <= 1) {
    see(begin, end);
    return;
  }
  workers->use(static_cast<unsigned>(std::min<std::size_t>(jobs, workers->limit())));
  // Rounded up so that the last rows are not left out: 2000 rows in 3 jobs go as 667, 667 and 666.
  // The split is by rows, seen ones included, so jobs can differ in cost.
  const std::size_t share = (end - begin + jobs - 1) / jobs;
  for (std::size_t from = begin; from < end; from += share) {
    workers->submit([&see, from, to = std::min(end, from + share)] { see(from, to); });
  }
  // The jobs hold a reference to the local `see`, so the function must not return before they are
  // done.
  workers->wait([] { return false; });
}

std::array<std::string, kColumnCount> column_captions(const vr::Texts& texts) {
  std::array<std::string, kColumnCount> captions;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    const Column& column = kColumns[c];
    // A column without a caption keeps an empty string.
    if (column.caption)
      captions[c] =
          std::string(static_cast<std::size_t>(column.caption_blanks), ' ') + texts.text(*column.caption);
  }
  return captions;
}

std::string drive_cell(const Row& row, const vr::Texts&) {
  return row.bare_drive ? mount_point(row.path) : "   " + mount_point(row.path);
}

std::string folder_cell(const Row& row, const vr::Texts&) {
  return indent_of(row) + vr::paths::folder_name(row.path);
}

std::string name_cell(const Row& row, const vr::Texts&) {
  return indent_of(row) + vr::paths::file_name(row.path);
}

std::string size_cell(const Row& row, const vr::Texts& texts) {
  return indent_of(row) + vr::size_text(row.entry.size, size_units(texts));
}

// The date-time text is cut after its eighth character, so the time column starts with the blank
// between the two.
std::string date_cell(const Row& row, const vr::Texts&) { return kIndent + vr::text::left(stamp_of(row), 8); }

std::string time_cell(const Row& row, const vr::Texts&) { return kIndent + vr::text::mid(stamp_of(row), 8); }

std::string empty_cell(const Row&, const vr::Texts&) { return {}; }

// The text keys all carry the number 0, so only the text can tell them apart; the size and date
// keys do the reverse with an empty text.
SortKey drive_key(const Row& row) { return {0, mount_point(row.path)}; }
// Lowered, so names that differ only in case tie and fall back to the order the search gave.
SortKey folder_key(const Row& row) { return {0, vr::text::to_lower(vr::paths::folder_name(row.path))}; }
SortKey name_key(const Row& row) { return {0, vr::text::to_lower(vr::paths::file_name(row.path))}; }
SortKey size_key(const Row& row) { return {row.entry.size, {}}; }

SortKey date_key(const Row& row) {
  // A file without a time gets the smallest number and so comes first in ascending order.
  return {row.entry.modified.value_or(std::numeric_limits<std::int64_t>::min()), {}};
}

// "hh:mm:ss" sorts as the time of day; a file without a time comes first.
SortKey time_key(const Row& row) {
  return {0, row.entry.modified ? vr::time_text(*row.entry.modified) : std::string()};
}

std::string cell_text(const Row& row, int column, const vr::Texts& texts) {
  // An unknown column gives an empty text and never reaches the array index.
  if (column < 0 || column >= kColumnCount) return {};
  return kColumns[static_cast<std::size_t>(column)].text(row, texts);
}

RowTexts row_texts(const Row& row, const vr::Texts& texts) {
  RowTexts out;
  out.size = row.entry.size;
  for (int c = 0; c < kColumnCount; ++c) out.columns[static_cast<std::size_t>(c)] = cell_text(row, c, texts);
  return out;
}

RowTexts row_texts(const std::string& path, std::string_view mark, const vr::Texts& texts) {
  return row_texts(drawn_row(path, mark), texts);
}

RowTexts pair_row_texts(const std::string& path, const vr::Texts& texts) {
  Row row = drawn_row(path, "0");
  row.bare_drive = true;
  return row_texts(row, texts);
}

// `end` is clamped to the rows there are, and a `begin` at or past it gives 0. The sizes come from
// the entries, so the rows must have been seen.
std::int64_t rows_weight(const std::vector<Row>& rows, std::size_t begin, std::size_t end) {
  end = std::min(end, rows.size());
  std::int64_t sum = 0;
  for (std::size_t k = begin; k < end; ++k) sum += row_weight(rows[k].entry.size);
  return sum;
}

std::string empty_status_text(const vr::Texts& texts) { return texts.text(T::CopiesFoundZero); }

std::string rows_status_text(std::size_t rows, std::int64_t total, const vr::Texts& texts) {
  return texts.text(T::CopiesFound) + "  " + std::to_string(rows) + "  " + texts.text(T::TotalSizeWord) +
         "  " + vr::size_text(total, size_units(texts));
}

namespace {

// The text with "%1" and "%2" replaced by the numbers.
std::string with_numbers(std::string text, std::size_t first, std::size_t second) {
  // The inserted digits contain no "%", so the pass for "%2" cannot hit what the pass for "%1" put
  // in.
  for (const auto& [mark, number] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
    const std::string digits = std::to_string(number);
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + digits.size())) {
      text.replace(at, 2, digits);
    }
  }
  return text;
}

}  // namespace

std::string rows_cut_text(std::size_t shown, std::size_t found, const vr::Texts& texts) {
  return with_numbers(texts.text(T::RowsCut), shown, found);
}

std::string list_rows_cut_text(std::size_t shown, const vr::Texts& texts) {
  return with_numbers(texts.text(T::ListRowsCut), shown, 0);
}

std::string removal_status_text(std::size_t rows_left, std::int64_t total, const vr::Texts& texts) {
  return rows_left == 0 ? empty_status_text(texts) : rows_status_text(rows_left, total, texts);
}

// Decides from the marks what removing the current row means for its group: a group of three or
// more loses the row, a pair goes as a whole, a lone row stays. `state` is only read, and a
// current row outside the view gives a removal that did not happen.
RowRemoval plan_row_removal(const ResultsState& state, std::size_t view_rows,
                            std::optional<std::size_t> current) {
  if (!current || *current >= view_rows) return {};
  const std::size_t i = *current;
  const std::size_t marks = state.mark_count();

  // A last pair goes together, whatever its marks, as one row alone would have no copy beside it.
  if (view_rows == 2) {
    RowRemoval removal = remove_rows(0, 2, view_rows, 0);
    removal.clear_lists = true;
    return removal;
  }
  // Without groups to keep, or for a row that has no mark, the row simply goes.
  if (marks == 0 || all_marks_equal(state) || i >= marks) {
    // The selection moves to the row above, or stays at the top when the first row goes.
    return remove_rows(i, 1, view_rows, i == 0 ? 0 : i - 1);
  }

  const auto mark_of = [&state](std::size_t k) { return state.rows[k].mark; };
  // The group is found as the run of equal marks around the row, which works because neighbouring
  // groups alternate. Marks 0, 0, 1, 1, 1 with i = 3 give first = 2, end = 5 and a group of 3.
  std::size_t first = i;
  while (first > 0 && mark_of(first - 1) == mark_of(i)) --first;
  std::size_t end = i + 1;
  while (end < marks && mark_of(end) == mark_of(i)) ++end;
  const std::size_t group = end - first;

  // The selection keeps its index, where the next row moves up; remove_rows() clamps it if the
  // last row went.
  if (group >= 3) return remove_rows(i, 1, view_rows, i);
  if (group == 2) {
    // The later groups move up by one group, so their marks flip to keep the alternation.
    RowRemoval removal = remove_rows(first, 2, view_rows, first);
    removal.inverted_from = first;
    return removal;
  }
  // A lone row is not removed: the plan counts as happened and keeps the selection, but lists no
  // rows, so take_rows() changes nothing.
  RowRemoval kept;
  kept.happened = true;
  kept.select = i;
  return kept;
}

// The positions in the plan refer to the records as they stood when it was made, so nothing may
// reorder or remove rows in between. The marks are not flipped from inverted_from here:
// take_rows() works them out from the groups that stay.
std::optional<std::size_t> apply_row_removal(ResultsState& state, const RowRemoval& removal) {
  if (!removal.happened) return std::nullopt;
  if (removal.clear_lists) {
    state.rows.clear();
    state.shown = 0;
    state.marked = 0;
    return std::nullopt;
  }
  return take_rows(state, removal.rows);
}

}  // namespace vr::results
