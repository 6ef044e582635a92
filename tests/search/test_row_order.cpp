// Row order and group marks: marks follow the sets of equal files, the mark limit, and which
// paths become rows.
#include <gtest/gtest.h>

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

TEST(RowOrder, MarksStopAtTheLimitOnlyBetweenRowsOfEqualSize) {
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});

  std::vector<Row> same(kMaxMarkedRows + 5, Row{"/a", 0, 0, {}});
  const GroupMarks equal_sizes = mark_groups(same, context);
  EXPECT_TRUE(equal_sizes.limit_hit);
  EXPECT_EQ(equal_sizes.rows.size(), kMaxMarkedRows);
  EXPECT_EQ(equal_sizes.marks.size(), kMaxMarkedRows);
  EXPECT_EQ(equal_sizes.rows_found, kMaxMarkedRows + 5);  // what the box tells of the copies found

  std::vector<Row> alternating;
  for (std::size_t k = 0; k < kMaxMarkedRows + 5; ++k) {
    alternating.push_back(
        Row{k % 2 ? "/b" : "/a", static_cast<std::int64_t>(k % 2), static_cast<std::uint32_t>(k), {}});
  }
  const GroupMarks sizes_differ = mark_groups(alternating, context);
  EXPECT_FALSE(sizes_differ.limit_hit);
  EXPECT_EQ(sizes_differ.marks.size(), kMaxMarkedRows + 5);
  EXPECT_EQ(sizes_differ.marks.back(), sizes_differ.marks.size() % 2 ? "0" : "1");
}

TEST(RowOrder, RowsFollowTheKeysAndKeepOnlyAbsolutePathsLongerThanOneCharacter) {
  const std::vector<std::string> lines = {"/a", "relative", "/", "/b", "/c"};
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
  std::vector<std::string> paths;
  for (const Row& row : row_paths(table, keys)) {
    paths.emplace_back(row.path);
    EXPECT_EQ(row.size, 10 + static_cast<std::int64_t>(row.path == "/a" ? 0 : row.path == "/b" ? 3 : 4));
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/b", "/c", "/a"}));
}

}  // namespace
}  // namespace vr::search
