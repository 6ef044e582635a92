#include "search/row_order.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "common/paths.h"
#include "common/text.h"
#include "search/contents_stage.h"

namespace vr::search {
namespace {

constexpr std::size_t kReportEvery = 256;
// Bytes the content test compares, and the small file types it compares whole.
constexpr std::int64_t kTestedBytes = 50;
constexpr std::int64_t kSmallTypeLimit = 3072;
constexpr std::array<std::string_view, 6> kSmallTypes = {"ico", "lnk", "ddp", "url", "pif", "cur"};

// The text after the last '.' of the path, lower case; none without a '.'.
std::optional<std::string> path_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return vr::text::to_lower(std::string_view(path).substr(dot + 1));
}

bool small_type_pair(const std::string& above, const std::string& row) {
  const auto a = path_extension(above);
  const auto b = path_extension(row);
  return a && b && *a == *b && std::find(kSmallTypes.begin(), kSmallTypes.end(), *a) != kSmallTypes.end();
}

// Reads up to n bytes from the start; none when the file cannot be opened.
std::optional<std::string> first_bytes(const std::string& path, std::int64_t n) {
  const int fd = open_regular_file(path);
  if (fd < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(have);
  return bytes;
}

// Compares the first n bytes of both files until one ends.
Boundary content_test(const std::string& above, const std::string& row, std::int64_t n) {
  const auto a = first_bytes(above, n);
  const auto b = first_bytes(row, n);
  if (!a || !b) return Boundary::new_group;
  const std::size_t common = std::min(a->size(), b->size());
  return a->compare(0, common, *b, 0, common) == 0 ? Boundary::same_group : Boundary::content_differs;
}

void report_rows(SearchContext& context, std::size_t done, std::size_t total) {
  const int percent = SearchContext::percent(done, total);
  context.progress().set_gauge(percent);
  context.progress().set_file_bar(percent);
}

}  // namespace

std::vector<std::string> row_paths(const FileTable& table, std::vector<RowKey> keys) {
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> rows;
  rows.reserve(keys.size());
  for (const RowKey& key : keys) {
    const std::string& path = table.path(key.file);
    if (!path.empty() && path[0] == '/' && vr::text::length(path) > 1) rows.push_back(path);
  }
  return rows;
}

RowFacts RowFacts::of(const std::string& path) {
  return {vr::paths::entry_size(path), vr::paths::modification_time(path)};
}

Boundary boundary_check(const std::string& above, const RowFacts& above_facts, const std::string& row,
                        const RowFacts& row_facts) {
  if (above_facts.size != row_facts.size) return Boundary::new_group;
  // A file whose modification time cannot be read starts a new group.
  if (!above_facts.time || !row_facts.time) return Boundary::new_group;
  const std::int64_t size = row_facts.size;
  if (size <= kSmallTypeLimit && small_type_pair(above, row)) return content_test(above, row, size);
  if (*above_facts.time == *row_facts.time) return Boundary::same_group;
  return content_test(above, row, kTestedBytes);
}

GroupMarks mark_groups(std::vector<std::string> rows, SearchContext& context) {
  GroupMarks out;
  context.progress().set_action(context.text(209));
  context.progress().set_gauge(0);
  const std::size_t total = rows.size();
  RowFacts above_facts;
  for (std::size_t r = 0; r < total; ++r) {
    const RowFacts facts = RowFacts::of(rows[r]);
    std::string mark = "0";
    if (r > 0) {
      if (facts.size == above_facts.size && out.marks.size() >= kMaxMarkedRows) {
        out.limit_hit = true;
        break;
      }
      const Boundary b = boundary_check(out.rows.back(), above_facts, rows[r], facts);
      // A row whose content differs stays below the first row of a group (r >= 2 only).
      const bool above_starts_group = r >= 2 && out.marks[r - 1] != out.marks[r - 2];
      const bool same = b == Boundary::same_group || (b == Boundary::content_differs && above_starts_group);
      const std::string& mark_above = out.marks.back();
      mark = same ? mark_above : (mark_above == "0" ? "1" : "0");
    }
    out.rows.push_back(std::move(rows[r]));
    out.marks.push_back(std::move(mark));
    above_facts = facts;
    if ((r + 1) % kReportEvery == 0) report_rows(context, r + 1, total);
    if (context.stop_requested()) return out;
  }
  report_rows(context, 1, 1);
  return out;
}

}  // namespace vr::search
