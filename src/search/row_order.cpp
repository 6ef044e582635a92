/*
 * Turns the first appearances of confirmed copies into ordered rows and gives neighbouring sets
 * alternating marks. row_paths sorts the keys, drops paths that are not absolute and pulls further
 * names of a file up behind its first row. mark_groups then walks those rows once, comparing each
 * with the one above. After a stop row_paths gives nothing, while mark_groups returns the rows
 * built so far.
 */
#include "search/row_order.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

#include "search/sort_jobs.h"

namespace vr::search {
namespace {

// Stops are polled at the same interval, so up to 255 more rows may be built after one is asked
// for.
constexpr std::size_t kReportEvery = 256;
void report_rows(SearchContext& context, std::size_t done, std::size_t total) {
  const int percent = SearchContext::percent(done, total);
  context.progress().set_gauge(percent);
  context.progress().set_file_bar(percent);
}

// For each row (files[r] its file), the first row that names the same file; empty after a stop.
std::vector<std::size_t> first_rows_of_files(const FileTable& table, const std::vector<FileId>& files,
                                             SearchContext& context) {
  std::vector<std::size_t> by_file(files.size());
  for (std::size_t r = 0; r < by_file.size(); ++r) by_file[r] = r;
  const auto file_of = [&](std::size_t r) {
    const FileEntry& f = table.files[files[r]];
    return std::pair(f.device, f.inode);
  };
  // The row number breaks ties, so each run of one file begins with its earliest row.
  const bool sorted = sort_in_jobs(
      by_file,
      [&](std::size_t x, std::size_t y) { return std::pair(file_of(x), x) < std::pair(file_of(y), y); },
      context);
  if (!sorted) return {};
  std::vector<std::size_t> first(files.size());
  for (std::size_t k = 0; k < by_file.size(); ++k) {
    const bool same_as_before = k > 0 && file_of(by_file[k]) == file_of(by_file[k - 1]);
    // The row before in sorted order already has its answer, so the first row is handed down the
    // run. Files X, Y, X, Z give 0, 1, 0, 3.
    first[by_file[k]] = same_as_before ? first[by_file[k - 1]] : by_file[k];
  }
  return first;
}

// Moves every row that names the file of an earlier row (another hard link of it) to just after
// that file's rows, keeping the order otherwise.
std::vector<Row> follow_first_name(std::vector<Row> rows, const std::vector<std::size_t>& first_row_of_file,
                                   SearchContext& context) {
  bool moved = false;
  for (std::size_t r = 0; r < rows.size(); ++r) moved = moved || first_row_of_file[r] != r;
  if (!moved) return rows;
  std::vector<std::size_t> order(rows.size());
  for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
  // First rows 0, 1, 0, 3 give the order 0, 2, 1, 3. Rows of one file compare equal, so their
  // order among themselves rests on how sort_in_jobs treats equal elements.
  const bool sorted = sort_in_jobs(
      order, [&](std::size_t x, std::size_t y) { return first_row_of_file[x] < first_row_of_file[y]; },
      context);
  if (!sorted) return {};
  std::vector<Row> out;
  out.reserve(rows.size());
  for (std::size_t r : order) out.push_back(rows[r]);
  return out;
}

}  // namespace

std::vector<Row> row_paths(const FileTable& table, std::vector<RowKey> keys, SearchContext& context) {
  if (!sort_in_jobs(keys, std::less<>(), context)) return {};
  std::vector<Row> rows;
  std::vector<FileId> files;  // parallel to rows
  rows.reserve(keys.size());
  files.reserve(keys.size());
  for (const RowKey& key : keys) {
    const std::string_view path = table.path(key.file);
    if (path.size() > 1 && path[0] == '/') {  // a '/' and at least one more character
      rows.push_back({path, table.files[key.file].size, key.set, table.identity(key.file)});
      files.push_back(key.file);
    }
  }
  const std::vector<std::size_t> first_rows = first_rows_of_files(table, files, context);
  // Must come before the next call, which reads first_rows for every row and would run past the
  // empty vector a stop leaves.
  if (context.stopped()) return {};
  return follow_first_name(std::move(rows), first_rows, context);
}

GroupMarks mark_groups(std::vector<Row> rows, SearchContext& context) {
  GroupMarks out;
  context.progress().set_action(context.text(T::PreparingCopies));
  context.progress().set_gauge(0);
  const std::size_t total = rows.size();
  const std::size_t limit = context.options().every_row ? total : kMaxMarkedRows;
  out.rows_found = total;
  out.rows.reserve(std::min(total, limit));
  out.marks.reserve(std::min(total, limit));
  out.identities.reserve(std::min(total, limit));
  // Equal to total means that the window's limit has not been met; the loop changes it at most
  // once, as r stays below total.
  out.window_rows = total;
  for (std::size_t r = 0; r < total; ++r) {
    std::string mark = "0";
    if (r > 0) {
      // The limit holds also where the size changes: a row past it would start a group that
      // the cut leaves with that row alone.
      if (out.marks.size() >= kMaxMarkedRows && out.window_rows == total) out.window_rows = r;
      // With every_row the limit is total, which the marks cannot reach inside the loop, so only
      // window_rows records the bound. Otherwise the first row past the limit ends the loop;
      // exactly kMaxMarkedRows rows are not cut.
      if (out.marks.size() >= limit && out.window_rows == r) {
        out.limit_hit = true;
        break;
      }
      const std::string& above = out.marks.back();
      // Sets 5, 5, 8, 8, 2 get marks 0, 0, 1, 1, 0. Only neighbours are compared, so a set split
      // by another would show as two groups.
      mark = rows[r].set == rows[r - 1].set ? above : (above == "0" ? "1" : "0");
    }
    out.rows.emplace_back(rows[r].path);
    out.identities.push_back(rows[r].identity);
    out.marks.push_back(std::move(mark));
    if ((r + 1) % kReportEvery == 0) {
      report_rows(context, r + 1, total);
      if (context.stop_requested()) return out;
    }
  }
  // Fixed numbers bring the bars to the end even when there are no rows or the last step was not a
  // multiple of kReportEvery.
  report_rows(context, 1, 1);
  // The answer is not needed here, as the rows are already complete.
  context.stop_requested();
  return out;
}

}  // namespace vr::search
