// Row order and group marks: marks follow the sets of equal files, the mark limit, and which
// paths become rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "search/row_order.h"
#include "search_support.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;

using Marks = std::vector<std::string>;

// Rows named after their set and size; the paths are never opened.
std::vector<Row> rows_of(const std::vector<std::pair<std::uint32_t, std::int64_t>>& sets_and_sizes) {
  std::vector<Row> rows;
  for (const auto& [set, size] : sets_and_sizes) {
    rows.push_back({"/none/set" + std::to_string(set) + "-" + std::to_string(rows.size()), size, set, {}});
  }
  return rows;
}

Marks marks_of(const std::vector<Row>& rows) {
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});
  return mark_groups(rows, context).marks;
}

TEST(RowOrder, ARowStartsANewGroupExactlyWhenItsSetDiffersFromTheRowAbove) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::int64_t>> rows;
    Marks marks;
  };
  const std::vector<Case> cases = {
      {"one set of three", {{0, 5}, {0, 5}, {0, 5}}, {"0", "0", "0"}},
      {"two sets of equal size", {{0, 6}, {0, 6}, {1, 6}, {1, 6}}, {"0", "0", "1", "1"}},
      {"rows 0 and 1 of other sets", {{0, 5}, {1, 6}, {1, 6}}, {"0", "1", "1"}},
      {"a second set below a group's first row", {{0, 5}, {1, 6}, {2, 6}, {2, 6}}, {"0", "1", "0", "0"}},
      {"sets alternate marks",
       {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}},
       {"0", "0", "1", "1", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marks_of(rows_of(c.rows)), c.marks);
  }
}

TEST(RowOrder, MarksStopAtTheLimit) {
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});

  std::vector<Row> same(kMaxMarkedRows + 5, Row{"/a", 0, 0, {}});
  const GroupMarks equal_sizes = mark_groups(same, context);
  EXPECT_TRUE(equal_sizes.limit_hit);
  EXPECT_EQ(equal_sizes.rows.size(), kMaxMarkedRows);
  EXPECT_EQ(equal_sizes.marks.size(), kMaxMarkedRows);
  EXPECT_EQ(equal_sizes.rows_found, kMaxMarkedRows + 5);  // what the box tells of the copies found
  EXPECT_EQ(equal_sizes.window_rows, kMaxMarkedRows);

  SearchOptions every_row;
  every_row.every_row = true;  // the command line prints every row
  SearchContext unlimited(progress, russian_texts(), every_row);
  const GroupMarks all = mark_groups(same, unlimited);
  EXPECT_FALSE(all.limit_hit);
  EXPECT_EQ(all.rows.size(), kMaxMarkedRows + 5);
  EXPECT_EQ(all.marks.size(), kMaxMarkedRows + 5);
  EXPECT_EQ(all.window_rows, kMaxMarkedRows);  // the window keeps every row and shows these

  // Pairs whose size changes right at the limit: the row past it would start a pair alone, so
  // the rows end at the limit there too, with every pair whole.
  std::vector<Row> pairs;
  for (std::size_t k = 0; k < kMaxMarkedRows + 6; ++k) {
    const std::uint32_t pair = static_cast<std::uint32_t>(k / 2);
    pairs.push_back(Row{k % 2 ? "/b" : "/a", k < kMaxMarkedRows ? 1 : 2, pair, {}});
  }
  const GroupMarks sizes_change = mark_groups(pairs, context);
  EXPECT_TRUE(sizes_change.limit_hit);
  EXPECT_EQ(sizes_change.marks.size(), kMaxMarkedRows);
  EXPECT_EQ(sizes_change.window_rows, kMaxMarkedRows);
  EXPECT_EQ(sizes_change.marks[kMaxMarkedRows - 1], sizes_change.marks[kMaxMarkedRows - 2]);
  const GroupMarks every_pair = mark_groups(pairs, unlimited);
  EXPECT_EQ(every_pair.marks.size(), kMaxMarkedRows + 6);
  EXPECT_EQ(every_pair.window_rows, kMaxMarkedRows);

  // Below the limit nothing is cut, whatever the sizes.
  std::vector<Row> alternating;
  for (std::size_t k = 0; k < kMaxMarkedRows; ++k) {
    alternating.push_back(
        Row{k % 2 ? "/b" : "/a", static_cast<std::int64_t>(k % 2), static_cast<std::uint32_t>(k), {}});
  }
  const GroupMarks sizes_differ = mark_groups(alternating, context);
  EXPECT_FALSE(sizes_differ.limit_hit);
  EXPECT_EQ(sizes_differ.marks.size(), kMaxMarkedRows);
  EXPECT_EQ(sizes_differ.marks.back(), sizes_differ.marks.size() % 2 ? "0" : "1");
  EXPECT_EQ(sizes_differ.window_rows, kMaxMarkedRows);
}

TEST(RowOrder, RowsFollowTheKeysAndKeepOnlyAbsolutePathsLongerThanOneCharacter) {
  const PackedLines lines({"/a", "relative", "/", "/b", "/c"});
  FileTable table;
  table.lines = &lines;
  for (Position k = 0; k < lines.size(); ++k) {
    FileEntry e;
    e.first = k;
    e.listed = 1;
    e.size = 10 + k;
    e.inode = 100 + k;  // each path its own file
    table.files.push_back(e);
  }
  const std::vector<RowKey> keys = {
      {0, 4, 1, 0, 7}, {0, 3, 0, 3, 7}, {0, 1, 0, 1, 7}, {0, 2, 0, 2, 7}, {0, 4, 0, 4, 8}};
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});
  std::vector<std::string> paths;
  for (const Row& row : row_paths(table, keys, context)) {
    paths.emplace_back(row.path);
    EXPECT_EQ(row.size, 10 + static_cast<std::int64_t>(row.path == "/a" ? 0 : row.path == "/b" ? 3 : 4));
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/b", "/c", "/a"}));
}

// Many rows are sorted in short jobs: the order is that of the keys (hard links after the first
// row of their file), whatever the order the keys come in, with one thread or several; a stop while
// they are sorted ends with no rows.
TEST(RowOrder, ManyRowsComeInKeyOrderAndAStopWhileSortingEndsWithNone) {
  constexpr std::uint32_t kFiles = 100000;
  constexpr std::uint32_t kLinks = 10;  // the last files are hard links of the first ones
  PackedLines lines;
  FileTable table;
  table.lines = &lines;
  for (std::uint32_t k = 0; k < kFiles; ++k) {
    lines.push_back("/f" + std::to_string(k));
    FileEntry e;
    e.first = k;
    e.listed = 1;
    e.size = 1;
    e.inode = k < kFiles - kLinks ? k : k - (kFiles - kLinks);
    table.files.push_back(e);
  }
  std::vector<RowKey> keys;
  for (std::uint32_t k = 0; k < kFiles; ++k) keys.push_back({k, 0, 0, k, 0});
  std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
  std::vector<std::string> expected;
  for (std::uint32_t k = 0; k < kFiles - kLinks; ++k) {
    expected.emplace_back(lines[k]);
    if (k < kLinks) expected.emplace_back(lines[kFiles - kLinks + k]);
  }
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SearchOptions options;
    options.threads = threads;
    RecordingProgress progress;
    SearchContext context(progress, russian_texts(), options);
    std::vector<std::string> paths;
    for (const Row& row : row_paths(table, keys, context)) paths.emplace_back(row.path);
    EXPECT_FALSE(context.stopped());
    EXPECT_TRUE(paths == expected);

    RecordingProgress stopping;
    stopping.stop_when = [](const RecordingProgress&) { return true; };
    SearchContext stopped(stopping, russian_texts(), options);
    EXPECT_TRUE(row_paths(table, keys, stopped).empty());
    EXPECT_TRUE(stopped.stopped());
  }
}

}  // namespace
}  // namespace vr::search
