#include "search/row_order.h"

#include <algorithm>

namespace vr::search {
namespace {

constexpr std::size_t kReportEvery = 256;

void report_rows(SearchContext& context, std::size_t done, std::size_t total) {
  const int percent = SearchContext::percent(done, total);
  context.progress().set_gauge(percent);
  context.progress().set_file_bar(percent);
}

}  // namespace

std::vector<Row> row_paths(const FileTable& table, std::vector<RowKey> keys) {
  std::sort(keys.begin(), keys.end());
  std::vector<Row> rows;
  rows.reserve(keys.size());
  for (const RowKey& key : keys) {
    const std::string& path = table.path(key.file);
    if (path.size() > 1 && path[0] == '/') {  // a '/' and at least one more character
      rows.push_back({path, table.files[key.file].size, key.set});
    }
  }
  return rows;
}

GroupMarks mark_groups(std::vector<Row> rows, SearchContext& context) {
  GroupMarks out;
  context.progress().set_action(context.text(209));
  context.progress().set_gauge(0);
  const std::size_t total = rows.size();
  out.rows.reserve(std::min(total, kMaxMarkedRows));
  out.marks.reserve(std::min(total, kMaxMarkedRows));
  for (std::size_t r = 0; r < total; ++r) {
    std::string mark = "0";
    if (r > 0) {
      if (rows[r].size == rows[r - 1].size && out.marks.size() >= kMaxMarkedRows) {
        out.limit_hit = true;
        break;
      }
      const std::string& above = out.marks.back();
      mark = rows[r].set == rows[r - 1].set ? above : (above == "0" ? "1" : "0");
    }
    out.rows.emplace_back(rows[r].path);
    out.marks.push_back(std::move(mark));
    if ((r + 1) % kReportEvery == 0) {
      report_rows(context, r + 1, total);
      if (context.stop_requested()) return out;
    }
  }
  report_rows(context, 1, 1);
  context.stop_requested();
  return out;
}

}  // namespace vr::search
