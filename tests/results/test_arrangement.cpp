/*
 * Checks how groups of equal files are sorted, filtered, hidden by searched folder and trimmed, on
 * records built in memory with no window. Literal groups become a ResultsState through state_of,
 * arrange reorders that state in place and returns counts, and group_heads cuts the outcome to one
 * string per group for comparison. Because arrange changes the records it is given, table cases
 * build a new state each time; where one state is arranged twice, the point is that the second
 * call undoes the first. Later tests cover the choice of the next sort, the rows meant for list
 * files, the removal of rows and the reading of a typed size.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lang/default_language.h"
#include "results/arrangement.h"
#include "results_lists.h"

using namespace vr::results;

namespace {

const vr::lang::LanguageTable texts = vr::lang::default_language_table();

// A group of equal files as the search found it.
struct Group {
  // Bytes of one copy, not of the group: state_of gives the same size to each row.
  std::int64_t size;
  std::int64_t modified;  // seconds since the epoch
  // In search order. The first path matters most, as group_heads names the group by it and the
  // folder column sorts by it.
  std::vector<std::string> paths;
};

// The records of the groups in the given order, marks alternating from "0", every row drawn.
ResultsState state_of(const std::vector<Group>& groups) {
  // Flat lists with one entry per file, so the marks are all that tells results_of where one group
  // ends and the next begins.
  std::vector<std::string> paths, marks;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const std::string& path : groups[g].paths) {
      paths.push_back(path);
      // Neighbouring groups must differ in mark or their boundary would be lost. Groups of 2, 3, 2
      // and 4 files give 00 111 00 1111.
      marks.push_back(g % 2 ? "1" : "0");
    }
  }
  ResultsState state = vr::test::results_of(paths, marks);
  // Runs on over all groups without a reset, matching the order in which the paths were pushed
  // above.
  std::size_t k = 0;
  for (const Group& group : groups) {
    for (std::size_t f = 0; f < group.paths.size(); ++f, ++k) {
      // Size and time are filled in here because results_of receives paths and marks only, while
      // the sorts and the size filter read them from the entry.
      state.rows[k].entry.size = group.size;
      state.rows[k].entry.modified = group.modified;
    }
  }
  state.shown = state.rows.size();
  return state;
}

// The first path of each group in the records' order, and "|" before the hidden ones.
std::vector<std::string> group_heads(const ResultsState& state) {
  std::vector<std::string> heads;
  for (std::size_t k = 0; k < state.rows.size(); ++k) {
    // Compares with the row before only, so a group torn apart by a wrong sort would show up as an
    // extra head and fail the comparison.
    if (k > 0 && state.rows[k].group == state.rows[k - 1].group) continue;
    heads.push_back((state.rows[k].hidden ? "|" : "") + state.rows[k].path);
  }
  return heads;
}

// Covers the hidden rows too, one character per record.
std::string marks_in_view(const ResultsState& state) { return vr::test::chars_of(state.marks()); }

// 12:00:00 UTC on some day; the groups' times differ by days and by hours.
constexpr std::int64_t kDay = 86400;
// The integer division drops the time of day and must come before the multiplication: 19675 whole
// days make 1699920000, and twelve hours more give 1699963200.
constexpr std::int64_t kNoon = 1700000000 / kDay * kDay + 12 * 3600;

// Four groups whose keys differ in every column, in search order.
const std::vector<Group> kGroups = {
    {300, kNoon + 2 * kDay + 3600, {"/m/b/Photos/b.jpg", "/m/b/Backup/b.jpg"}},  // 1 h later
    {100, kNoon, {"/m/a/zeta/A.txt", "/m/a/other/A.txt", "/m/a/third/A.txt"}},   // 3 copies
    {5000, kNoon + kDay - 7200, {"/m/c/Mid/c.bin", "/m/c/Alpha/c.bin"}},         // 2 h earlier
    {20, kNoon + 3 * kDay, {"/m/a/Camera/d.JPG", "/m/a/x/d.JPG", "/m/a/y/d.JPG", "/m/a/z/d.JPG"}},
};

}  // namespace

// The keys are chosen so that the columns give different orders. The folder column goes by the
// folder's own name: Camera, Mid, Photos, zeta, where whole paths would put both /m/a groups
// first. Waste is size times copies less one: 5000, 300, 200 and 60 for c.bin, b.jpg, A.txt and
// d.JPG.
TEST(Arrangement, SortsWholeGroupsByEveryKeyAndTiesKeepTheSearchOrder) {
  struct Case {
    const char* name;
    GroupSort sort;
    std::vector<std::string> heads;
  };
  // Wraps the column number, which counts for GroupOrder::Column; the copies and waste cases leave
  // it at 0.
  const auto column = [](int c, bool descending = false) {
    return GroupSort{GroupOrder::Column, c, descending};
  };
  const std::vector<Case> cases = {
      {"search order", {}, {"/m/b/Photos/b.jpg", "/m/a/zeta/A.txt", "/m/c/Mid/c.bin", "/m/a/Camera/d.JPG"}},
      {"folder of the first row, case ignored",
       column(1),
       {"/m/a/Camera/d.JPG", "/m/c/Mid/c.bin", "/m/b/Photos/b.jpg", "/m/a/zeta/A.txt"}},
      {"name, case ignored",
       column(2),
       {"/m/a/zeta/A.txt", "/m/b/Photos/b.jpg", "/m/c/Mid/c.bin", "/m/a/Camera/d.JPG"}},
      {"name reversed",
       column(2, true),
       {"/m/a/Camera/d.JPG", "/m/c/Mid/c.bin", "/m/b/Photos/b.jpg", "/m/a/zeta/A.txt"}},
      {"size", column(3), {"/m/a/Camera/d.JPG", "/m/a/zeta/A.txt", "/m/b/Photos/b.jpg", "/m/c/Mid/c.bin"}},
      {"size reversed",
       column(3, true),
       {"/m/c/Mid/c.bin", "/m/b/Photos/b.jpg", "/m/a/zeta/A.txt", "/m/a/Camera/d.JPG"}},
      {"date", column(4), {"/m/a/zeta/A.txt", "/m/c/Mid/c.bin", "/m/b/Photos/b.jpg", "/m/a/Camera/d.JPG"}},
      {"copies, most first",
       {GroupOrder::Copies, 0, true},
       {"/m/a/Camera/d.JPG", "/m/a/zeta/A.txt", "/m/b/Photos/b.jpg", "/m/c/Mid/c.bin"}},
      {"copies, fewest first: the two pairs keep their search order",
       {GroupOrder::Copies, 0, false},
       {"/m/b/Photos/b.jpg", "/m/c/Mid/c.bin", "/m/a/zeta/A.txt", "/m/a/Camera/d.JPG"}},
      {"waste: size times the copies but one",
       {GroupOrder::Waste, 0, true},
       {"/m/c/Mid/c.bin", "/m/b/Photos/b.jpg", "/m/a/zeta/A.txt", "/m/a/Camera/d.JPG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultsState state = state_of(kGroups);
    const Arranged arranged = arrange(state, {c.sort, {}, {}});
    EXPECT_EQ(group_heads(state), c.heads);
    EXPECT_EQ(arranged.groups, 4u);
    EXPECT_EQ(arranged.shown, 4u);
    // With no filter and no folders every row passes, so sorting alone hides nothing.
    EXPECT_EQ(state.passing(), state.rows.size());
    // Rows never leave their group, and the marks alternate in the new order.
    EXPECT_EQ(state.rows.size(), 11u);
    for (std::size_t k = 1; k < state.rows.size(); ++k) {
      const bool same_group = state.rows[k].group == state.rows[k - 1].group;
      EXPECT_EQ(same_group, state.rows[k].mark == state.rows[k - 1].mark) << k;
      // Copies in kGroups share a file name that no other group has, so the name tells the group
      // independently of the group and mark fields that arrange handles.
      EXPECT_EQ(same_group,
                vr::paths::file_name(state.rows[k].path) == vr::paths::file_name(state.rows[k - 1].path))
          << k;
    }
    // Marks are dealt anew from the top, so the first row has '0' whichever group leads; A.txt,
    // with '1' in search order, gets '0' when sorted first.
    EXPECT_EQ(state.rows.front().mark, '0');
  }
}

TEST(Arrangement, TheTimeColumnSortsByTheTimeOfDay) {
  // The time column's text is the local time of day; the groups sort as their texts do.
  ResultsState state = state_of(kGroups);
  // No fixed order can be expected, since the local zone shifts the times past midnight. At twelve
  // hours ahead of UTC, 10:00 becomes 22:00 but 12:00 becomes 00:00, so the test compares the cell
  // texts instead.
  arrange(state, {{GroupOrder::Column, 5, false}, {}, {}});
  std::vector<std::string> times;
  for (std::size_t k = 0; k < state.rows.size(); ++k) {
    if (k == 0 || state.rows[k].group != state.rows[k - 1].group)
      times.push_back(cell_text(state.rows[k], 5, texts));
  }
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(times.size(), 4u);
  // Guards against an empty proof: four equal texts would count as sorted too.
  EXPECT_NE(times.front(), times.back());
}

// A column starts ascending, waste and copies start descending, and asking for the same order
// again flips the direction. Leaving a column resets its number to 0, and the search order is the
// default GroupSort, with no direction to flip.
TEST(Arrangement, NextSortReversesTheSameAndStartsAnotherInItsDirection) {
  const GroupSort by_name = next_sort({}, GroupOrder::Column, 2);
  EXPECT_EQ(by_name, (GroupSort{GroupOrder::Column, 2, false}));
  EXPECT_EQ(next_sort(by_name, GroupOrder::Column, 2), (GroupSort{GroupOrder::Column, 2, true}));
  EXPECT_EQ(next_sort(next_sort(by_name, GroupOrder::Column, 2), GroupOrder::Column, 2), by_name);
  EXPECT_EQ(next_sort(by_name, GroupOrder::Column, 3), (GroupSort{GroupOrder::Column, 3, false}));
  EXPECT_EQ(next_sort(by_name, GroupOrder::Waste), (GroupSort{GroupOrder::Waste, 0, true}));
  EXPECT_EQ(next_sort(by_name, GroupOrder::Copies), (GroupSort{GroupOrder::Copies, 0, true}));
  EXPECT_EQ(next_sort({GroupOrder::Waste, 0, true}, GroupOrder::Search), GroupSort{});
}

TEST(Arrangement, ListFilesKeepTheSearchOrderWhateverTheView) {
  ResultsState state = state_of(kGroups);
  const ListedRows before = listed_rows(state);
  arrange(state, {{GroupOrder::Waste, 0, true}, {"*.txt", 0, {}}, {}});
  // Makes sure the view really changed; otherwise equal lists before and after would prove
  // nothing. Only the A.txt group passes the mask, so it leads.
  ASSERT_NE(group_heads(state).front(), "/m/b/Photos/b.jpg");
  // The filter hides eight of the eleven rows here, yet all eleven are still listed.
  const ListedRows after = listed_rows(state);
  EXPECT_EQ(after.paths, before.paths);
  EXPECT_EQ(vr::test::chars_of(after.marks), "00111001111");
  EXPECT_EQ(vr::test::chars_of(after.marks), vr::test::chars_of(before.marks));
  // And back in search order, the view is as the search gave it.
  arrange(state, {});
  EXPECT_EQ(state.paths(), before.paths);
  EXPECT_EQ(marks_in_view(state), "00111001111");
  // A list file holds at most the view's rows.
  EXPECT_EQ(listed_rows(state, 5).paths,
            std::vector<std::string>(before.paths.begin(), before.paths.begin() + 5));
}

// A text without wildcards matches anywhere in a path, while a mask must fit the whole path. One
// matching file keeps its whole group, and groups that fail stay in the records behind the others,
// in search order.
TEST(Arrangement, TheFilterShowsTheGroupsWithAMatchingFileFirst) {
  struct Case {
    const char* name;
    GroupFilter filter;
    std::vector<std::string> heads;
  };
  const std::vector<Case> cases = {
      {"part of a path, case ignored",
       {"camera", 0, {}},
       {"/m/a/Camera/d.JPG", "|/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin"}},
      {"part that only a later row has",
       {"/backup/", 0, {}},
       {"/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin", "|/m/a/Camera/d.JPG"}},
      {"mask of the name, case ignored",
       {"*.jpg", 0, {}},
       {"/m/b/Photos/b.jpg", "/m/a/Camera/d.JPG", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin"}},
      {"mask of a folder",
       {"*/Alpha/*", 0, {}},
       {"/m/c/Mid/c.bin", "|/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/a/Camera/d.JPG"}},
      {"mask with ?",
       {"/m/?/zeta/*", 0, {}},
       {"/m/a/zeta/A.txt", "|/m/b/Photos/b.jpg", "|/m/c/Mid/c.bin", "|/m/a/Camera/d.JPG"}},
      {"a mask is of the whole path",
       {"*.jp", 0, {}},
       {"|/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin", "|/m/a/Camera/d.JPG"}},
      {"smallest size",
       {{}, 300, {}},
       {"/m/b/Photos/b.jpg", "/m/c/Mid/c.bin", "|/m/a/zeta/A.txt", "|/m/a/Camera/d.JPG"}},
      {"text and size together",
       {"*.jpg", 100, {}},
       {"/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin", "|/m/a/Camera/d.JPG"}},
      {"a file under a folder",
       {{}, 0, "/m/a"},
       {"/m/a/zeta/A.txt", "/m/a/Camera/d.JPG", "|/m/b/Photos/b.jpg", "|/m/c/Mid/c.bin"}},
      {"a folder's name is no prefix of another's",
       {{}, 0, "/m/a/Cam"},
       {"|/m/b/Photos/b.jpg", "|/m/a/zeta/A.txt", "|/m/c/Mid/c.bin", "|/m/a/Camera/d.JPG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultsState state = state_of(kGroups);
    const Arranged arranged = arrange(state, {{}, c.filter, {}});
    EXPECT_EQ(group_heads(state), c.heads);
    std::size_t shown = 0;
    // Counts the expected heads without the "|" prefix, so the number shown is checked against the
    // same table row.
    for (const std::string& head : c.heads) shown += head[0] == '|' ? 0 : 1;
    EXPECT_EQ(arranged.shown, shown);
    EXPECT_EQ(arranged.groups, 4u);
    // The rows that pass stand first.
    for (std::size_t k = 0; k < state.rows.size(); ++k) EXPECT_EQ(state.rows[k].hidden, k >= state.passing());
  }
  // No filter shows all again.
  ResultsState state = state_of(kGroups);
  // Hidden groups are marked and moved, not dropped, which is why the next call can bring them
  // back.
  arrange(state, {{}, {"camera", 0, {}}, {}});
  EXPECT_EQ(arrange(state, {}).shown, 4u);
  EXPECT_EQ(state.passing(), state.rows.size());
}

TEST(Arrangement, AcrossFoldersHidesTheGroupsUnderOneAndCountsThem) {
  const std::vector<Group> groups = {
      {10, kNoon, {"/card/DCIM/1.jpg", "/backup/2026/1.jpg"}},
      {20, kNoon, {"/card/DCIM/2.jpg", "/card/again/2.jpg"}},
      {30, kNoon, {"/backup/a/3.jpg", "/backup/b/3.jpg", "/card/3.jpg"}},
      {40, kNoon, {"/backup/old/4.jpg", "/backup/older/4.jpg"}},
  };
  ResultsState state = state_of(groups);
  const Arranged arranged = arrange(state, {{}, {}, {"/card", "/backup"}});
  EXPECT_EQ(group_heads(state), (std::vector<std::string>{"/card/DCIM/1.jpg", "/backup/a/3.jpg",
                                                          "|/card/DCIM/2.jpg", "|/backup/old/4.jpg"}));
  EXPECT_EQ(arranged.in_one_folder, 2u);
  EXPECT_EQ(arranged.shown, 2u);
  EXPECT_EQ(arranged_text(arranged, false, texts), "скрыто групп в одной папке: 2");

  // A folder inside another: each file counts under the deepest.
  ResultsState nested = state_of(groups);
  // Under "/" and "/card", the first and third groups have files in both. The second lies wholly
  // under /card and the fourth wholly under "/", so those two are hidden.
  EXPECT_EQ(arrange(nested, {{}, {}, {"/", "/card"}}).shown, 2u);
  // One folder hides nothing.
  ResultsState one = state_of(groups);
  EXPECT_EQ(arrange(one, {{}, {}, {"/card"}}).shown, 4u);

  // With the filter too, the statistics line names both.
  ResultsState both = state_of(groups);
  // The mask fits the first two groups and the second lies in one folder, which leaves one shown.
  // The count of groups in one folder is still 2, as it takes in the fourth group, which the mask
  // rejects as well.
  const Arranged filtered = arrange(both, {{}, {"*/DCIM/*", 0, {}}, {"/card", "/backup"}});
  EXPECT_EQ(filtered.shown, 1u);
  EXPECT_EQ(arranged_text(filtered, true, texts), "показано групп: 1 из 4; скрыто групп в одной папке: 2");
  // With all groups shown and none hidden the text is empty; the flag adds the part about the
  // groups shown.
  EXPECT_EQ(arranged_text({4, 4, 0}, false, texts), "");
}

TEST(Arrangement, TakingRowsKeepsTheHiddenLastAndTheGroupsTogether) {
  ResultsState state = state_of(kGroups);
  arrange(state, {{GroupOrder::Column, 3, true}, {"*.jpg", 0, {}}, {}});
  // Sorted by size downwards, the marks are now 00 1111 for the shown groups and 00 111 for the
  // hidden c.bin and A.txt, which follow the same sort.
  ASSERT_EQ(state.passing(), 6u);  // b.jpg (2 rows) and d.JPG (4 rows)
  // A row of the shown pair goes: the pair goes whole, the later groups swap marks.
  take_rows(state, {0, 1});
  EXPECT_EQ(state.passing(), 4u);
  EXPECT_EQ(group_heads(state),
            (std::vector<std::string>{"/m/a/Camera/d.JPG", "|/m/c/Mid/c.bin", "|/m/a/zeta/A.txt"}));
  // The hidden rows are marked anew as well: four rows of d.JPG, two of c.bin, three of A.txt.
  EXPECT_EQ(marks_in_view(state), "000011000");
}

TEST(Arrangement, TheSmallestSizeIsReadAsTyped) {
  struct Case {
    const char* typed;
    std::optional<std::int64_t> bytes;
  };
  const Case cases[] = {
      {"", 0},
      {"  ", 0},
      {"1023", 1023},
      {"1K", 1024},
      {"1k", 1024},
      {"1,5M", 1572864},
      {"1.5 mb", 1572864},
      {" 2 Гб ", 2147483648},
      {"3к", 3072},
      {"1T", std::int64_t{1} << 40},
      {"0,5", 1},  // half a byte rounds to one
      {"K", std::nullopt},
      {"1 K 2", std::nullopt},
      {"1X", std::nullopt},
      {"-5", std::nullopt},
      {"99999999999T", std::nullopt},  // beyond any file
  };
  // Blank input means 0, no lower limit, while unreadable or overflowing input gives nullopt, so
  // the two stay distinct. Units step by 1024 and either decimal sign works: 1,5M is 1.5 times
  // 1048576, or 1572864.
  for (const Case& c : cases) EXPECT_EQ(size_from_text(c.typed), c.bytes) << c.typed;
}
