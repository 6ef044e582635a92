/*
 * Checks the clean-up of a list of marked rows and the status text that counts what was kept.
 * Neighbouring rows with equal marks form a group and the marks alternate from group to group, so
 * taking a whole group out of the middle means swapping every mark behind it. Fixed cases use a
 * short notation for rows, while random lists are compared with a slow reference repair kept here.
 * The hard link cases need real files and run the three clean-up steps in order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "results/reload.h"
#include "temp_dir.h"
#include "test_texts.h"

using vr::results::drop_groups_of_one_file;
using vr::results::drop_repeated_paths;
using vr::results::repair_lone_rows;
using vr::search::CopyLine;
using vr::test::NumberTexts;

namespace {

// Rows written as "a0 b0 c1": a path letter and its mark per row.
std::vector<CopyLine> rows_of(const std::string& shorthand) {
  std::vector<CopyLine> rows;
  std::istringstream in(shorthand);
  // The mark is the first member, so "c1" becomes {"1", "/c"}; characters after the second are
  // dropped.
  for (std::string row; in >> row;) rows.push_back({row.substr(1, 1), "/" + row.substr(0, 1)});
  return rows;
}

// Reverses rows_of for one-letter paths. Longer names run into their mark: "/12" with mark "0"
// reads "120".
std::string shorthand_of(const std::vector<CopyLine>& rows) {
  std::string shorthand;
  for (const auto& row : rows) shorthand += (shorthand.empty() ? "" : " ") + row.path.substr(1) + row.mark;
  return shorthand;
}

// The repair as its steps read, one removal at a time with the same position examined again.
void literal_repair(std::vector<CopyLine>& rows) {
  if (rows.size() < 2) return;
  const auto invert_from = [&rows](std::size_t p) {
    for (std::size_t k = p; k < rows.size(); ++k) rows[k].mark = rows[k].mark == "1" ? "0" : "1";
  };
  std::size_t p = 0;
  while (p < rows.size()) {
    const std::size_t last = rows.size() - 1;
    // Removals can leave a single row, and the comparison with rows[1] below would then read past
    // the end.
    if (rows.size() < 2) break;
    if (p == 0) {
      // A first row that differs from the second is alone. Nothing precedes it, so the remaining
      // groups still alternate and no mark is swapped.
      if (rows[0].mark != rows[1].mark) {
        rows.erase(rows.begin());
        continue;
      }
    } else if (p < last) {
      // Equal neighbours around a different mark mean a group of one. In "b0 c1 e0 f0" removing c
      // would merge b with e and f, so the marks from e on are swapped, giving "b0 e1 f1".
      if (rows[p - 1].mark == rows[p + 1].mark && rows[p].mark != rows[p - 1].mark) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(p));
        invert_from(p);
        continue;
      }
    } else if (rows[p].mark != rows[p - 1].mark) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(p));
      continue;
    }
    ++p;
  }
}

// Text #n reads "T<n>".
}  // namespace

TEST(Reload, RepairRemovesRowsLeftAloneInTheirGroup) {
  struct Case {
    const char* what;
    const char* rows;
    const char* repaired;
  };
  const std::vector<Case> cases = {
      {"intact groups stay", "a0 b0 c1 d1 e0 f0", "a0 b0 c1 d1 e0 f0"},
      {"a group of three that lost a file keeps two", "a0 c0 d1 e1", "a0 c0 d1 e1"},
      {"a lone middle row goes and the later groups swap marks", "a0 b0 c1 e0 f0 g1 h1", "a0 b0 e1 f1 g0 h0"},
      {"two lone rows in a row", "a0 b0 c1 e0 g1 h1", "a0 b0 g1 h1"},
      {"a lone first row goes, the marks stay", "a0 c1 d1 e0 f0", "c1 d1 e0 f0"},
      {"a lone last row goes", "a0 b0 c1", "a0 b0"},
      {"two lone rows leave one", "a0 b1", "b1"},
      {"three lone rows leave one", "a0 b1 c0", "c0"},
      {"one row is left alone", "a1", "a1"},
      {"no rows", "", ""},
      {"one group of marks 1", "a1 b1 c1", "a1 b1 c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto rows = rows_of(c.rows);
    repair_lone_rows(rows);
    EXPECT_EQ(shorthand_of(rows), c.repaired);
  }
}

// The fixed seed repeats the same lists of 0 to 13 rows on each run. Every path in a list is
// distinct, so a mismatch in which row survived shows even when the marks agree.
TEST(Reload, RepairAgreesWithTheStepByStepRemoval) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::vector<CopyLine> rows;
    const int n = static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) rows.push_back({random() % 2 ? "1" : "0", "/" + std::to_string(i)});
    auto expected = rows;
    literal_repair(expected);
    auto repaired = rows;
    repair_lone_rows(repaired);
    ASSERT_EQ(repaired, expected) << "rows " << shorthand_of(rows);
  }
}

// A hand-edited list that names one file twice, or a group of hard links of one file: no group of
// rows may be one file, or deleting a row would remove its only copy.
TEST(Reload, RowsOfOneFileAreNoGroup) {
  vr::test::TempDir dir;
  const auto link_to = [&](const std::string& file, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_EQ(::link(file.c_str(), path.c_str()), 0);
    return path;
  };
  // Equal contents in four separate files: only the file identity tells these copies from the
  // links made below.
  const std::string a = dir.write("a", "same"), b = dir.write("b", "same");
  const std::string c = dir.write("c", "same"), d = dir.write("d", "same");
  const std::string a2 = link_to(a, "a2"), a3 = link_to(a, "a3"), a4 = link_to(a, "a4");
  const std::string b2 = link_to(b, "b2");
  struct Case {
    const char* what;
    std::vector<CopyLine> rows;
    std::vector<CopyLine> shown;
  };
  const std::vector<Case> cases = {
      {"copies and a link stay", {{"0", b}, {"0", a}, {"0", a2}}, {{"0", b}, {"0", a}, {"0", a2}}},
      {"a path listed twice is shown once", {{"0", a}, {"0", a}, {"0", b}}, {{"0", a}, {"0", b}}},
      {"a path listed twice is skipped like a gone file",
       {{"0", b}, {"0", c}, {"1", a}, {"1", a}, {"0", d}, {"0", b2}},
       {{"0", b}, {"0", c}, {"1", d}, {"1", b2}}},
      {"a group of links of one file goes, the later groups swap marks",
       {{"0", b}, {"0", c}, {"1", a}, {"1", a2}, {"1", a3}, {"0", d}, {"0", b2}},
       {{"0", b}, {"0", c}, {"1", d}, {"1", b2}}},
      {"a first and a last group of links go",
       {{"0", a}, {"0", a2}, {"1", b}, {"1", c}, {"0", a3}, {"0", a4}},
       {{"1", b}, {"1", c}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto rows = k.rows;
    // Repeats go first, since a path listed twice would pass for a group of two. In the third case
    // "b c | a a | d b2" shrinks to a lone a, which the repair then removes, turning the marks of
    // d and b2 to "1".
    drop_repeated_paths(rows);
    repair_lone_rows(rows);
    drop_groups_of_one_file(rows);
    EXPECT_EQ(rows, k.shown);
  }
}

TEST(Reload, StatusTellsLoadedAndSkippedCopyLines) {
  NumberTexts texts;
  // Equal counts give the all-loaded text, with 1536 / 1024 shown as 1,50; 7 lines with 4 kept
  // give 4 loaded and 3 skipped.
  EXPECT_EQ(vr::results::reload_status_text(4, 4, 1536, texts), "T229 4. T322 1,50 T158");
  EXPECT_EQ(vr::results::reload_status_text(7, 4, 100, texts), "T226 4, T227 3 T228 100.");
  // Rows dropped by the repair count as not loaded.
  EXPECT_EQ(vr::results::reload_status_text(5, 2, 0, texts), "T226 2, T227 3 T228 0.");
}
