// Row order and group marks: the boundary check, the exception below a group's first row, the
// mark limit, and which paths become rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/row_order.h"
#include "search_support.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;
using test::set_file_time;
using vr::test::TempDir;

constexpr std::int64_t kTime = 1700000000;

std::string file(const TempDir& dir, const std::string& name, const std::string& bytes, std::int64_t time) {
  const std::string path = dir.write(name, bytes);
  set_file_time(path, time);
  return path;
}

Boundary check(const std::string& above, const std::string& row) {
  return boundary_check(above, RowFacts::of(above), row, RowFacts::of(row));
}

TEST(RowOrder, BoundaryCheck) {
  TempDir dir;
  const std::string head(50, 'h');
  const std::string small(60, 's');
  struct Case {
    const char* name;
    std::string above_name, above_bytes;
    std::int64_t above_time;
    std::string row_name, row_bytes;
    std::int64_t row_time;
    Boundary expected;
  };
  const std::vector<Case> cases = {
      {"equal times: no bytes read", "a1", "aaaa", kTime, "a2", "bbbb", kTime, Boundary::same_group},
      {"first 50 bytes equal", "b1", head + "1", kTime, "b2", head + "2", kTime + 10, Boundary::same_group},
      {"difference within 50 bytes", "c1", "1" + head, kTime, "c2", "2" + head, kTime + 10,
       Boundary::content_differs},
      {"different sizes", "d1", "aaa", kTime, "d2", "aaaa", kTime, Boundary::new_group},
      {"small lnk compared whole", "e1.lnk", small + "1", kTime, "e2.lnk", small + "2", kTime,
       Boundary::content_differs},
      {"extension case ignored", "f1.LNK", small + "1", kTime, "f2.lnk", small + "2", kTime,
       Boundary::content_differs},
      {"small ico files alike", "g1.ico", small, kTime, "g2.ico", small, kTime + 10, Boundary::same_group},
      {"lnk beside ico: times decide", "h1.lnk", small + "1", kTime, "h2.ico", small + "2", kTime,
       Boundary::same_group},
      {"3072 bytes still small", "i1.url", std::string(3071, 'u') + "1", kTime, "i2.url",
       std::string(3071, 'u') + "2", kTime, Boundary::content_differs},
      {"3073 bytes no longer small", "j1.url", std::string(3072, 'u') + "1", kTime, "j2.url",
       std::string(3072, 'u') + "2", kTime, Boundary::same_group},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string above = file(dir, c.above_name, c.above_bytes, c.above_time);
    const std::string row = file(dir, c.row_name, c.row_bytes, c.row_time);
    EXPECT_EQ(check(above, row), c.expected);
  }
  // Files whose time cannot be read start a new group.
  EXPECT_EQ(check(dir / "gone1", dir / "gone2"), Boundary::new_group);
}

std::vector<std::string> marks_of(const std::vector<std::string>& rows) {
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});
  return mark_groups(rows, context).marks;
}

TEST(RowOrder, MarksChangeWhereGroupsBeginWithTheExceptionBelowAGroupsFirstRow) {
  TempDir dir;
  const std::string p = file(dir, "p", "12345", kTime);
  const std::string q1 = file(dir, "q1", "q-----", kTime);
  const std::string q2 = file(dir, "q2", "q-----", kTime);
  const std::string r = file(dir, "r", "r-----", kTime + 10);  // size of q, differs in byte 1
  using Marks = std::vector<std::string>;
  // Rows 0 and 1 of different sizes: row 0 is a group of its own.
  EXPECT_EQ(marks_of({p, q1}), (Marks{"0", "1"}));
  // r differs from q1, but q1 is the first row of its group: r stays in it.
  EXPECT_EQ(marks_of({p, q1, r}), (Marks{"0", "1", "1"}));
  // Below a second row of the group, the difference starts a new group.
  EXPECT_EQ(marks_of({q1, q2, r}), (Marks{"0", "0", "1"}));
  // The exception does not start at row 1.
  EXPECT_EQ(marks_of({q1, r}), (Marks{"0", "1"}));
  EXPECT_EQ(marks_of({q1, q2, r, p, q1}), (Marks{"0", "0", "1", "0", "1"}));
}

TEST(RowOrder, MarksStopAtTheLimitOnlyBetweenRowsOfEqualSize) {
  TempDir dir;
  const std::string a = file(dir, "a", "", kTime);
  const std::string b = file(dir, "b", "b", kTime);
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});

  const GroupMarks same = mark_groups(std::vector<std::string>(kMaxMarkedRows + 5, a), context);
  EXPECT_TRUE(same.limit_hit);
  EXPECT_EQ(same.rows.size(), kMaxMarkedRows);
  EXPECT_EQ(same.marks.size(), kMaxMarkedRows);

  std::vector<std::string> alternating;
  for (std::size_t k = 0; k < kMaxMarkedRows + 5; ++k) alternating.push_back(k % 2 ? b : a);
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
    table.files.push_back(e);
  }
  const std::vector<RowKey> keys = {{0, 4, 1, 0}, {0, 3, 0, 3}, {0, 1, 0, 1}, {0, 2, 0, 2}, {0, 4, 0, 4}};
  EXPECT_EQ(row_paths(table, keys), (std::vector<std::string>{"/b", "/c", "/a"}));
}

}  // namespace
}  // namespace vr::search
