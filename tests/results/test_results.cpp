#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "lang/default_language.h"
#include "results/results.h"
#include "results_lists.h"
#include "search/search_context.h"
#include "temp_dir.h"

using namespace vr::results;

namespace {

// The default Russian texts, as the program shows them.
const vr::lang::LanguageTable texts = vr::lang::default_language_table();

void set_mtime(const std::string& path, time_t seconds) {
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// "0101" -> {"0","1","0","1"}
std::vector<std::string> marks_of(const std::string& chars) {
  std::vector<std::string> marks;
  for (char c : chars) marks.emplace_back(1, c);
  return marks;
}

std::string chars_of(const std::vector<std::string>& marks) {
  std::string out;
  for (const auto& m : marks) out += m;
  return out;
}

ResultsState state_of(const std::string& marks, std::size_t paths) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < paths; ++k) names.push_back("/d/f" + std::to_string(k));
  return vr::test::results_of(std::move(names), marks_of(marks));
}

}  // namespace

// ---- Row texts --------------------------------------------------------------------------------

TEST(RowTexts, NamesAsOnDiskSizeAndExactStamp) {
  vr::test::TempDir dir;
  const auto path = dir.write("Фото/Отпуск Ёлка/Снимок Я.JPG", std::string(1536, 'x'));
  set_mtime(path, 1135521009);  // 25.12.2005 14:30:09 UTC: odd seconds are shown as they are

  const RowTexts row = row_texts(path, "0", texts);
  EXPECT_EQ(row.size, 1536);
  EXPECT_EQ(row.columns[1], "Отпуск Ёлка");
  EXPECT_EQ(row.columns[2], "Снимок Я.JPG");
  EXPECT_EQ(row.columns[3], "1,50 Кб");
  EXPECT_EQ(row.columns[4], "      25.12.05");
  // The time column is the date-time text from its ninth character: a blank, then the time.
  EXPECT_EQ(row.columns[5], "       14:30:09");
  EXPECT_EQ(row.columns[6], "");

  // The drive column: three blanks and a mount point that holds the file.
  ASSERT_EQ(row.columns[0].substr(0, 4), "   /");
  const std::string mount = row.columns[0].substr(3);
  EXPECT_EQ(path.compare(0, mount.size(), mount), 0) << mount;
}

// Rows made by several workers are the rows made one by one, in order, marks missing or not.
TEST(RowTexts, RowsMadeTogetherEqualRowsMadeOneByOne) {
  vr::test::TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::string> marks;
  for (int k = 0; k < 2000; ++k) {
    paths.push_back(
        dir.write("d" + std::to_string(k % 7) + "/F" + std::to_string(k), std::string(k % 50, 'x')));
    if (k < 1500) marks.push_back(k % 3 == 0 ? "1" : "0");
  }
  paths.push_back(dir.path() + "/gone");
  vr::search::Workers single(1);
  vr::search::Workers four(4);
  vr::search::Workers every_core(0);
  for (vr::search::Workers* workers :
       {static_cast<vr::search::Workers*>(nullptr), &single, &four, &every_core}) {
    const unsigned threads = workers ? workers->limit() : 0;
    std::vector<Row> rows = make_rows(paths, marks);
    see_rows(rows, 0, rows.size(), workers);
    ASSERT_EQ(rows.size(), paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
      const RowTexts one = row_texts(paths[k], k < marks.size() ? marks[k] : "0", texts);
      const RowTexts made = row_texts(rows[k], texts);
      ASSERT_EQ(made.columns, one.columns) << k << " with " << threads << " threads";
      ASSERT_EQ(made.size, one.size);
    }
  }
}

// Rows made from what the search saw of their files are the rows a stat gives, for times before
// and after 1970 with and without nanoseconds; a row whose file was not seen is made by a stat.
TEST(RowTexts, RowsFromWhatTheSearchSawEqualRowsFromAStat) {
  vr::test::TempDir dir;
  const std::vector<timespec> stamps = {
      {1135521009, 0}, {1135521009, 999999999}, {-1, 500000000}, {-86401, 1}, {-86400, 0}, {0, 0}};
  std::vector<std::string> paths;
  std::vector<std::optional<vr::FileIdentity>> seen;
  for (std::size_t k = 0; k < 1200; ++k) {
    const auto path = dir.write("d/F" + std::to_string(k), std::string(k % 1300, 'x'));
    const timespec times[2] = {stamps[k % stamps.size()], stamps[k % stamps.size()]};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    paths.push_back(path);
    if (k % 11 == 5) {
      seen.emplace_back();
    } else {
      seen.push_back(vr::identity_of(st));
    }
  }
  paths.push_back(dir.path() + "/gone");
  seen.resize(paths.size() - 100);  // the last rows have no entry at all
  const auto marks = marks_of(std::string(paths.size() / 2, '1'));
  for (unsigned threads : {1u, 0u}) {
    vr::search::Workers workers(threads);
    std::vector<Row> made = vr::test::results_of(paths, marks, seen).rows;
    std::vector<Row> by_stat = make_rows(paths, marks);
    see_rows(made, 3, made.size(), &workers);
    see_rows(by_stat, 3, by_stat.size(), &workers);
    for (std::size_t k = 3; k < made.size(); ++k) {
      ASSERT_EQ(row_texts(made[k], texts).columns, row_texts(by_stat[k], texts).columns) << k;
      ASSERT_EQ(made[k].entry.size, by_stat[k].entry.size) << k;
    }
  }
}

TEST(RowTexts, MarkOneIndentsFolderNameAndSizeOnly) {
  vr::test::TempDir dir;
  const auto path = dir.write("Sub/a.txt", "abc");
  const RowTexts plain = row_texts(path, "0", texts);
  const RowTexts indented = row_texts(path, "1", texts);
  const std::string six(6, ' ');
  EXPECT_EQ(indented.columns[0], plain.columns[0]);
  EXPECT_EQ(indented.columns[1], six + "Sub");
  EXPECT_EQ(indented.columns[2], six + "a.txt");
  EXPECT_EQ(indented.columns[3], six + "3");
  EXPECT_EQ(indented.columns[4], plain.columns[4]);
  EXPECT_EQ(indented.columns[5], plain.columns[5]);
  EXPECT_EQ(plain.columns[1], "Sub");
}

TEST(RowTexts, MissingFileAndFileInTheRoot) {
  vr::test::TempDir dir;
  const RowTexts gone = row_texts(dir / "Gone/X.bin", "0", texts);
  EXPECT_EQ(gone.size, -1);
  EXPECT_EQ(gone.columns[1], "Gone");
  EXPECT_EQ(gone.columns[3], "???");
  EXPECT_EQ(gone.columns[4], "      ");  // no modification time: an empty date text
  EXPECT_EQ(gone.columns[5], "      ");

  const RowTexts root = row_texts("/Vantorel-No-Such-File.TXT", "1", texts);
  EXPECT_EQ(root.columns[0], "   /");
  EXPECT_EQ(root.columns[1], "      /");
  EXPECT_EQ(root.columns[2], "      Vantorel-No-Such-File.TXT");
  EXPECT_EQ(root.columns[3], "      ???");
}

TEST(RowTexts, SinglePairRowHasTheBareMountPoint) {
  vr::test::TempDir dir;
  const auto path = dir.write("a", "12");
  const RowTexts row = row_texts(path, "0", texts);
  const RowTexts pair = pair_row_texts(path, texts);
  EXPECT_EQ(pair.columns[0], row.columns[0].substr(3));
  for (int c = 1; c < kColumnCount; ++c) EXPECT_EQ(pair.columns[c], row.columns[c]) << c;
  EXPECT_EQ(pair.size, 2);
}

// ---- Captions and status texts ----------------------------------------------------------------

TEST(ResultsTexts, CaptionsCarryTheirLeadingBlanks) {
  const auto captions = column_captions(texts);
  EXPECT_EQ(captions[0], "Диск");
  EXPECT_EQ(captions[1], std::string(29, ' ') + "Папка");
  EXPECT_EQ(captions[2], std::string(27, ' ') + "Имя файла");
  EXPECT_EQ(captions[3], "     Размер");
  EXPECT_EQ(captions[4], "Дата создания");
  EXPECT_EQ(captions[5], "Время создания");
  EXPECT_EQ(captions[6], "");
}

TEST(ResultsTexts, StatusLines) {
  EXPECT_EQ(empty_status_text(texts), "Найдено копий: 0");
  EXPECT_EQ(rows_status_text(3, 1536, texts), "Найдено копий:  3  общим весом  1,50 Кб");
  // Totals beyond 32 bits are kept.
  EXPECT_EQ(rows_status_text(2, 5LL << 30, texts), "Найдено копий:  2  общим весом  5,00 Гб");
  EXPECT_EQ(removal_status_text(0, 99, texts), "Найдено копий: 0");
  EXPECT_EQ(removal_status_text(4, 0, texts), "Найдено копий:  4  общим весом  0");
}

// ---- Remove result row ------------------------------------------------------------------------

struct RemovalCase {
  const char* name;
  std::string marks;  // group mark list before
  std::size_t paths;  // row path list length before
  std::size_t view_rows;
  std::optional<std::size_t> current;
  std::vector<std::size_t> removed;
  std::string marks_after;
  std::vector<std::size_t> paths_left;  // indices of the original paths that remain
  std::optional<std::size_t> inverted_from;
  std::optional<std::size_t> select;
  bool view_empty;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemoveResultRow : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemoveResultRow, KeepsGroupsConsistent) {
  const RemovalCase& c = GetParam();
  ResultsState state = state_of(c.marks, c.paths);
  state.copies_total = 777;
  state.recorded_rows = 9;
  const RowRemoval removal = plan_row_removal(state, c.view_rows, c.current);

  EXPECT_TRUE(removal.happened);
  EXPECT_EQ(removal.rows, c.removed);
  EXPECT_EQ(removal.inverted_from, c.inverted_from);
  EXPECT_EQ(removal.select, c.select);
  EXPECT_EQ(removal.view_empty, c.view_empty);

  apply_row_removal(state, removal);
  EXPECT_EQ(chars_of(state.marks()), c.marks_after);
  std::vector<std::string> expected_paths;
  for (auto k : c.paths_left) expected_paths.push_back("/d/f" + std::to_string(k));
  EXPECT_EQ(state.paths(), expected_paths);
  // Removing rows changes neither the total nor the recorded row count.
  EXPECT_EQ(state.copies_total, 777);
  EXPECT_EQ(state.recorded_rows, 9u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveResultRow,
    ::testing::Values(
        // A group of three loses one row; the row now at that position is selected.
        RemovalCase{
            "ThreeRowGroup", "0001100", 7, 7, 1, {1}, "001100", {0, 2, 3, 4, 5, 6}, std::nullopt, 1, false},
        RemovalCase{
            "ThreeRowGroupLastRow", "00111", 5, 5, 4, {4}, "0011", {0, 1, 2, 3}, std::nullopt, 3, false},
        // A pair in the middle goes whole; every later row swaps its mark.
        RemovalCase{"TwoRowGroupInTheMiddle",
                    "001100011",
                    9,
                    9,
                    3,
                    {2, 3},
                    "0011100",
                    {0, 1, 4, 5, 6, 7, 8},
                    2,
                    2,
                    false},
        RemovalCase{"TwoRowGroupFirst", "00111", 5, 5, 0, {0, 1}, "000", {2, 3, 4}, 0, 0, false},
        RemovalCase{"TwoRowGroupAtTheEnd", "00011", 5, 5, 4, {3, 4}, "000", {0, 1, 2}, 3, 2, false},
        // A group of one stays; the row stays selected.
        RemovalCase{"GroupOfOne", "01100", 5, 5, 0, {}, "01100", {0, 1, 2, 3, 4}, std::nullopt, 0, false},
        RemovalCase{
            "GroupOfOneInTheMiddle", "00100", 5, 5, 2, {}, "00100", {0, 1, 2, 3, 4}, std::nullopt, 2, false},
        // All marks equal: the row goes alone, the row above it is selected (row 0 for row 0).
        RemovalCase{"AllMarksZero", "0000", 4, 4, 2, {2}, "000", {0, 1, 3}, std::nullopt, 1, false},
        RemovalCase{"AllMarksOneFirstRow", "111", 3, 3, 0, {0}, "11", {1, 2}, std::nullopt, 0, false},
        // A view of exactly two rows empties the view and both lists.
        RemovalCase{"ViewOfTwoRows", "00", 2, 2, 1, {0, 1}, "", {}, std::nullopt, std::nullopt, true},
        // The single-pair view: two paths, no marks.
        RemovalCase{"SinglePairView", "", 2, 2, 0, {0, 1}, "", {}, std::nullopt, std::nullopt, true},
        // No marks and more rows (a reload of a list without groups): the row goes alone.
        RemovalCase{"NoMarksThreeRows", "", 3, 3, 2, {2}, "", {0, 1}, std::nullopt, 1, false},
        // The last row of a view of one: no row remains.
        RemovalCase{"LastRowOfOne", "0", 1, 1, 0, {0}, "", {}, std::nullopt, std::nullopt, true},
        // Two view rows but longer lists (the view was cleared and partly redrawn): all go.
        RemovalCase{
            "TwoViewRowsLongerLists", "0011", 4, 2, 0, {0, 1}, "", {}, std::nullopt, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveResultRowNothing, WithoutACurrentRowNothingHappens) {
  const ResultsState state = state_of("0011", 4);
  for (const auto& current : {std::optional<std::size_t>{}, std::optional<std::size_t>{4}}) {
    const RowRemoval removal = plan_row_removal(state, 4, current);
    EXPECT_FALSE(removal.happened);
    EXPECT_TRUE(removal.rows.empty());
    ResultsState copy = state;
    apply_row_removal(copy, removal);
    EXPECT_EQ(copy.paths(), state.paths());
    EXPECT_EQ(copy.marks(), state.marks());
  }
  // A cleared view keeps its lists, but has no row to remove.
  EXPECT_FALSE(plan_row_removal(state, 0, 0).happened);
}

TEST(RemoveResultRowSequence, RepeatedRemovalsEndInAnEmptyView) {
  // Groups: rows 0-2 (0), rows 3-4 (1), row 5 (0).
  ResultsState state = state_of("000110", 6);
  std::size_t rows = 6;
  auto remove = [&](std::size_t current) {
    const RowRemoval removal = plan_row_removal(state, rows, current);
    apply_row_removal(state, removal);
    rows -= removal.rows.size();
    return removal;
  };
  EXPECT_EQ(remove(0).select, 0u);  // three-row group -> two rows
  EXPECT_EQ(chars_of(state.marks()), "00110");
  EXPECT_EQ(remove(0).select, 0u);  // now a pair: both go, later marks flip
  EXPECT_EQ(chars_of(state.marks()), "001");
  EXPECT_EQ(state.paths(), (std::vector<std::string>{"/d/f3", "/d/f4", "/d/f5"}));
  EXPECT_TRUE(remove(2).rows.empty());  // the last file is a group of one
  const RowRemoval last = remove(1);    // the pair goes; the lone file moves up, mark flipped
  EXPECT_EQ(last.rows, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(chars_of(state.marks()), "0");
  EXPECT_EQ(state.paths(), (std::vector<std::string>{"/d/f5"}));
  EXPECT_EQ(rows, 1u);
  EXPECT_TRUE(remove(0).view_empty);  // all marks equal now: the last row goes
  EXPECT_EQ(rows, 0u);
}

// Taking rows away, as the cleanup does it too: any rows, also records the view does not show; the
// groups that stay alternate again, and the first record whose mark changed is told.
TEST(TakeRows, KeepsTheRestInOrderAndTheGroupsAlternating) {
  struct Case {
    const char* name;
    std::string marks;
    std::size_t paths, shown;
    std::vector<std::size_t> taken;
    std::vector<std::size_t> paths_left;
    std::string marks_after;
    std::size_t shown_after;
    std::optional<std::size_t> changed;
  };
  const std::vector<Case> cases = {
      // Groups 00|111|00|11, the last two rows not shown: a group's middle row, a whole group and
      // a hidden row go; the hidden group moves next to the second and swaps its mark.
      {"AnyRows", "001110011", 9, 7, {2, 5, 6, 8}, {0, 1, 3, 4, 7}, "00110", 4, 4},
      // The first group goes: the next one takes its mark.
      {"FirstGroup", "0011", 4, 4, {0, 1}, {2, 3}, "00", 2, 0},
      // Only the rows past the marks go.
      {"PastTheMarks", "0011", 6, 6, {5}, {0, 1, 2, 3, 4}, "0011", 5, std::nullopt},
      // Rows without marks (a single pair) only go.
      {"NoMarks", "", 3, 3, {0}, {1, 2}, "", 2, std::nullopt},
      // Rows past the records are skipped; taking nothing changes nothing.
      {"PastTheRecords", "00", 2, 2, {7}, {0, 1}, "00", 2, std::nullopt},
      {"Nothing", "0011", 4, 4, {}, {0, 1, 2, 3}, "0011", 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultsState state = state_of(c.marks, c.paths);
    state.shown = c.shown;
    state.copies_total = 5;
    EXPECT_EQ(take_rows(state, c.taken), c.changed);
    std::vector<std::string> expected_paths;
    for (auto k : c.paths_left) expected_paths.push_back("/d/f" + std::to_string(k));
    EXPECT_EQ(state.paths(), expected_paths);
    EXPECT_EQ(chars_of(state.marks()), c.marks_after);
    EXPECT_EQ(state.shown, c.shown_after);
    EXPECT_EQ(state.copies_total, 5);
    // The groups are numbered again from 0, a new one where the mark changes.
    for (std::size_t k = 1; k < state.mark_count(); ++k) {
      const bool starts = state.rows[k].mark != state.rows[k - 1].mark;
      EXPECT_EQ(state.rows[k].group, state.rows[k - 1].group + (starts ? 1 : 0)) << k;
    }
  }
}

// At the row limit the box says how many rows are shown of the copies found, in any language.
TEST(RowLimitTexts, TellTheRowsShownOfTheCopiesFound) {
  EXPECT_EQ(rows_cut_text(32736, 40001, texts),
            "Найдено копий: 40001, в окне показаны первые 32736. Удаление лишних копий, экспорт, фильтр, "
            "сортировка и файлы без копий охватывают все найденные группы.");
  EXPECT_EQ(list_rows_cut_text(32736, texts),
            "В списке больше строк, чем можно показать: показаны первые 32736. Остальные покажет новый "
            "поиск, когда лишние копии будут удалены.");
  // Another language may put the numbers in the other order.
  struct Translated : vr::Texts {
    std::string text(int) const override { return "%2 copies found; the window shows the first %1."; }
  } english;
  EXPECT_EQ(rows_cut_text(7, 9, english), "9 copies found; the window shows the first 7.");
}
