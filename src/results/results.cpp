#include "results/results.h"

#include <algorithm>
#include <thread>

#include "common/date_text.h"
#include "common/paths.h"
#include "common/text.h"
#include "results/mounts.h"
#include "search/search_context.h"

namespace vr::results {
namespace {

const std::string kIndent(6, ' ');

bool all_marks_equal(const std::vector<std::string>& marks) {
  return std::all_of(marks.begin(), marks.end(), [](const std::string& m) { return m == "0"; }) ||
         std::all_of(marks.begin(), marks.end(), [](const std::string& m) { return m == "1"; });
}

std::string inverted(const std::string& mark) { return mark == "1" ? "0" : "1"; }

// Row to select when the view keeps `rows_left` rows and the wish is `wanted`: the last row when
// the wish is past the end, none when no row is left.
std::optional<std::size_t> clamp_selection(std::size_t wanted, std::size_t rows_left) {
  if (rows_left == 0) return std::nullopt;
  return std::min(wanted, rows_left - 1);
}

// Removes the rows [first, first + count) that the view holds and plans the selection.
RowRemoval remove_rows(std::size_t first, std::size_t count, std::size_t view_rows,
                       std::size_t wanted_selection) {
  RowRemoval removal;
  removal.happened = true;
  for (std::size_t r = first; r < first + count && r < view_rows; ++r) removal.rows.push_back(r);
  const std::size_t rows_left = view_rows - removal.rows.size();
  removal.select = clamp_selection(wanted_selection, rows_left);
  removal.view_empty = rows_left == 0;
  return removal;
}

}  // namespace

std::array<std::string, kColumnCount> column_captions(const vr::Texts& texts) {
  std::array<std::string, kColumnCount> captions;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    const Column& column = kColumns[c];
    if (column.caption)
      captions[c] =
          std::string(static_cast<std::size_t>(column.caption_blanks), ' ') + texts.text(*column.caption);
  }
  return captions;
}

namespace {

// The date-time text "dd.mm.yy hh:mm:ss" of the modification time, empty when there is none.
std::string stamp_of(const RowSource& source) {
  return source.entry.modified ? vr::date_time_text(*source.entry.modified) : std::string();
}

// What stat() gave as the search saw it: the size and the whole seconds of the modification time.
vr::paths::EntryStat entry_seen(const FileIdentity& seen) {
  constexpr std::int64_t kNano = 1000000000;
  const std::int64_t seconds = seen.modified_ns / kNano - (seen.modified_ns % kNano < 0 ? 1 : 0);
  return {seen.size, seconds};
}

// make(from, to) for [begin, end) shared out among `count` threads; 1: on this thread.
template <typename Make>
void share_rows(std::size_t begin, std::size_t end, std::size_t count, const Make& make) {
  if (count <= 1) {
    make(begin, end);
    return;
  }
  std::vector<std::thread> workers;
  const std::size_t share = (end - begin + count - 1) / count;
  for (std::size_t from = begin; from < end; from += share) {
    workers.emplace_back(make, from, std::min(end, from + share));
  }
  for (auto& worker : workers) worker.join();
}

// Threads for rows [begin, end) (up to `threads`, 0: the core count): one per so many rows that
// need a stat. The others cost less than a thread.
std::size_t threads_for_rows(const std::vector<std::optional<FileIdentity>>& seen, std::size_t begin,
                             std::size_t end, unsigned threads) {
  constexpr std::size_t kStatsPerThread = 512;
  std::size_t stats = 0;
  for (std::size_t k = begin; k < end; ++k) stats += k >= seen.size() || !seen[k];
  const std::size_t wanted = std::max<std::size_t>(1, stats / kStatsPerThread);
  return std::min<std::size_t>(wanted, threads == 0 ? search::core_count() : threads);
}

}  // namespace

RowSource row_source(const std::string& path, std::string_view mark) {
  return {vr::paths::entry_stat(path), mark == "1", false};
}

std::string drive_cell(const std::string& path, const RowSource& source, const vr::Texts&) {
  return source.bare_drive ? mount_point(path) : "   " + mount_point(path);
}

std::string folder_cell(const std::string& path, const RowSource& source, const vr::Texts&) {
  return (source.indented ? kIndent : std::string()) + vr::paths::folder_name(path);
}

std::string name_cell(const std::string& path, const RowSource& source, const vr::Texts&) {
  return (source.indented ? kIndent : std::string()) + vr::paths::file_name(path);
}

std::string size_cell(const std::string&, const RowSource& source, const vr::Texts& texts) {
  return (source.indented ? kIndent : std::string()) + vr::size_text(source.entry.size, size_units(texts));
}

// The date-time text is cut after its eighth character, so the time column starts with the blank
// between the two.
std::string date_cell(const std::string&, const RowSource& source, const vr::Texts&) {
  return kIndent + vr::text::left(stamp_of(source), 8);
}

std::string time_cell(const std::string&, const RowSource& source, const vr::Texts&) {
  return kIndent + vr::text::mid(stamp_of(source), 8);
}

std::string empty_cell(const std::string&, const RowSource&, const vr::Texts&) { return {}; }

std::string cell_text(const std::string& path, const RowSource& source, int column, const vr::Texts& texts) {
  if (column < 0 || column >= kColumnCount) return {};
  return kColumns[static_cast<std::size_t>(column)].text(path, source, texts);
}

RowTexts row_texts(const std::string& path, const RowSource& source, const vr::Texts& texts) {
  RowTexts row;
  row.size = source.entry.size;
  for (int c = 0; c < kColumnCount; ++c)
    row.columns[static_cast<std::size_t>(c)] = cell_text(path, source, c, texts);
  return row;
}

RowTexts row_texts(const std::string& path, std::string_view mark, const vr::Texts& texts) {
  return row_texts(path, row_source(path, mark), texts);
}

std::vector<RowSource> rows_sources(const std::vector<std::string>& paths,
                                    const std::vector<std::string>& marks,
                                    const std::vector<std::optional<FileIdentity>>& seen, std::size_t begin,
                                    std::size_t end, unsigned threads) {
  end = std::min(end, paths.size());
  begin = std::min(begin, end);
  std::vector<RowSource> rows(end - begin);
  share_rows(begin, end, threads_for_rows(seen, begin, end, threads), [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      RowSource& row = rows[k - begin];
      row.indented = k < marks.size() && marks[k] == "1";
      const bool known = k < seen.size() && seen[k];
      row.entry = known ? entry_seen(*seen[k]) : vr::paths::entry_stat(paths[k]);
    }
  });
  return rows;
}

std::int64_t rows_weight(const std::vector<RowSource>& rows, std::size_t begin, std::size_t end) {
  end = std::min(end, rows.size());
  std::int64_t sum = 0;
  for (std::size_t k = begin; k < end; ++k) sum += row_weight(rows[k].entry.size);
  return sum;
}

RowSource pair_row_source(const std::string& path) {
  RowSource row = row_source(path, "0");
  row.bare_drive = true;
  return row;
}

RowTexts pair_row_texts(const std::string& path, const vr::Texts& texts) {
  return row_texts(path, pair_row_source(path), texts);
}

std::string empty_status_text(const vr::Texts& texts) { return texts.text(T::CopiesFoundZero); }

std::string rows_status_text(std::size_t rows, std::int64_t total, const vr::Texts& texts) {
  return texts.text(T::CopiesFound) + "  " + std::to_string(rows) + "  " + texts.text(T::TotalSizeWord) +
         "  " + vr::size_text(total, size_units(texts));
}

namespace {

// The text with "%1" and "%2" replaced by the numbers.
std::string with_numbers(std::string text, std::size_t first, std::size_t second) {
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

RowRemoval plan_row_removal(const ResultsState& state, std::size_t view_rows,
                            std::optional<std::size_t> current) {
  if (!current || *current >= view_rows) return {};
  const std::size_t i = *current;
  const auto& marks = state.marks;

  if (view_rows == 2) {
    RowRemoval removal = remove_rows(0, 2, view_rows, 0);
    removal.clear_lists = true;
    return removal;
  }
  // Without groups to keep, or for a row that has no mark, the row simply goes.
  if (marks.empty() || all_marks_equal(marks) || i >= marks.size()) {
    return remove_rows(i, 1, view_rows, i == 0 ? 0 : i - 1);
  }

  std::size_t first = i;
  while (first > 0 && marks[first - 1] == marks[i]) --first;
  std::size_t end = i + 1;
  while (end < marks.size() && marks[end] == marks[i]) ++end;
  const std::size_t group = end - first;

  if (group >= 3) return remove_rows(i, 1, view_rows, i);
  if (group == 2) {
    // The later groups move up by one group, so their marks flip to keep the alternation.
    RowRemoval removal = remove_rows(first, 2, view_rows, first);
    removal.inverted_from = first;
    return removal;
  }
  RowRemoval kept;
  kept.happened = true;
  kept.select = i;
  return kept;
}

void apply_row_removal(ResultsState& state, const RowRemoval& removal) {
  if (!removal.happened) return;
  if (removal.clear_lists) {
    state.paths.clear();
    state.marks.clear();
    state.identities.clear();
    return;
  }
  for (auto r = removal.rows.rbegin(); r != removal.rows.rend(); ++r) {
    if (*r < state.paths.size()) state.paths.erase(state.paths.begin() + static_cast<std::ptrdiff_t>(*r));
    if (*r < state.marks.size()) state.marks.erase(state.marks.begin() + static_cast<std::ptrdiff_t>(*r));
    if (*r < state.identities.size()) {
      state.identities.erase(state.identities.begin() + static_cast<std::ptrdiff_t>(*r));
    }
  }
  if (removal.inverted_from) {
    for (std::size_t k = *removal.inverted_from; k < state.marks.size(); ++k) {
      state.marks[k] = inverted(state.marks[k]);
    }
  }
}

}  // namespace vr::results
