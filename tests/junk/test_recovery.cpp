/*
 * Checks the list of stored junk files, from which a user restores or erases, on real files in a
 * temporary folder. A test deposits files from a tree into the junk store, opens a Recovery over
 * the same work folder, drives it, and then reads the outcome back from the disk, the rows, the
 * selection and the report. The rows are settled by open(), so index edits and missing copies that
 * should shape the list come before that call, while copies removed after it stand for losses
 * behind an open list. The size and count texts are tested without a store.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "junk/recovery.h"
#include "lang/default_language.h"
#include "temp_dir.h"

using vr::junk::Recovery;
using vr::junk::RestoreResult;
using vr::test::read_file;

namespace {

const vr::lang::LanguageTable texts = vr::lang::default_language_table();

// A work folder with its store, its empty junk report, and junk files deposited from a tree;
// each junk file holds its own name.
struct Store {
  // The report has to exist before an erase, because an erase without it writes no line. dir is
  // held by reference, so the TempDir must be declared before the Store and outlive it.
  explicit Store(vr::test::TempDir& dir) : dir(dir), files(dir.mkdir("work")) {
    dir.mkdir("work/Restored");
    dir.write("work/Restored.txt", "");
    tree = dir.mkdir("tree");
  }
  // Writes the file into the tree and hands it to the store, which takes it away from there; the
  // returned path is where a restore brings it back. Without bytes the file holds its name, so
  // "a.old" has 5 bytes and the report lines show 5. EXPECT_TRUE is used because ASSERT_TRUE
  // cannot leave a function that returns a value.
  std::string deposit(const std::string& name, const std::string& bytes = {}) {
    const std::string path = dir.write("tree/" + name, bytes.empty() ? name : bytes);
    EXPECT_TRUE(vr::junk::JunkStore(files.work_dir).deposit(tree, name)) << name;
    return path;
  }
  // k counts the deposits from 0. It is not a row of the list and stays the same when earlier rows
  // leave.
  std::string copy(std::size_t k) const { return vr::junk::JunkStore(files.work_dir).copy_path(k); }
  std::vector<std::string> report() const {
    // An unreadable report and one without bytes both give no lines. The bytes are looked at
    // separately, so an empty file counts as no lines whatever the line reader makes of it.
    const auto lines = vr::lines::read(files.junk_report);
    if (!lines || read_file(files.junk_report).empty()) return {};
    return *lines;
  }
  vr::test::TempDir& dir;
  vr::WorkFiles files;
  std::string tree;
};

std::vector<std::string> names(const Recovery& recovery) {
  std::vector<std::string> out;
  for (const auto& row : recovery.rows()) out.push_back(row.name);
  return out;
}

// Passed where a restore must end without asking. Being called is the failure; the false it
// returns then declines the replacement.
const auto no_question = [](const std::string& path) {
  ADD_FAILURE() << "no question is due for " << path;
  return false;
};

}  // namespace

// The unit changes at 1024, 1024000 and 1024000000, but the number is divided by powers of 1000
// and cut, not rounded: 20480 / 1000 = 20.48 gives 20,4. A negative size gives an empty text.
TEST(ShortSizeText, ThousandsWithOneDecimalMillionsAndMilliardsWithTwoAllCut) {
  const vr::SizeUnits units = vr::size_units(texts);
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0"},
      {1023, "1023"},
      {1024, "1,0 Кб"},
      {1536, "1,5 Кб"},
      {20480, "20,4 Кб"},
      {999999, "999,9 Кб"},
      {1000000, "1000,0 Кб"},  // seven digits below 1024000 still count thousands
      {1023999, "1023,9 Кб"},
      {1024000, "1,02 Мб"},
      {5000000, "5,00 Мб"},
      {12345678, "12,34 Мб"},
      {1023999999, "1023,99 Мб"},
      {1024000000, "1,02 Гб"},
      {98765432109, "98,76 Гб"},
      {1234567890123, "1234,56 Гб"},
      {-1, ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(vr::junk::short_size_text(bytes, units), text) << bytes;
  // The full text divides by 1024 instead: 1536 / 1024 = 1.5, shown with two decimals. Below 1024
  // there is no unit.
  EXPECT_EQ(vr::junk::full_size_text(1536, units), "1,50 Кб");
  EXPECT_EQ(vr::junk::full_size_text(512, units), "512");
  EXPECT_EQ(vr::junk::full_size_text(-1, units), "");
}

TEST(Recovery, CountLineHasEightBlanksTheTextAndTheNumber) {
  EXPECT_EQ(vr::junk::count_line(3, texts), "        Количество файлов: 3");
  EXPECT_EQ(vr::junk::empty_count_line(texts), "        Количество файлов: 0");
}

TEST(Recovery, OpensOnlyOnAStoreWithEntriesAndListsThemInIndexOrder) {
  vr::test::TempDir dir;
  Store store(dir);
  Recovery recovery(store.files, texts);
  EXPECT_FALSE(recovery.open());
  EXPECT_TRUE(recovery.empty());

  store.deposit("c.old");
  store.deposit("a.old");
  store.deposit("b.old");
  vr::paths::remove_file(store.copy(1));  // a copy gone from outside is not listed
  ASSERT_TRUE(recovery.open());
  EXPECT_EQ(names(recovery), (std::vector<std::string>{"c.old", "b.old"}));
  // The number is the place in the store and keeps the gap: b.old is row 1 but still deposit 2,
  // which is how its copy is found.
  EXPECT_EQ(recovery.rows()[1].number, 2u);
  EXPECT_EQ(recovery.rows()[1].source_path, store.tree + "/b.old");
  EXPECT_EQ(recovery.selected(), 0u);
}

TEST(Recovery, RestoreBringsTheBytesBackAndReselectsWithinTheList) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old", "alpha bytes");
  store.deposit("b.old");
  store.deposit("c.old");
  std::vector<std::size_t> removed;
  Recovery recovery(store.files, texts, [&](std::size_t row) { removed.push_back(row); });
  ASSERT_TRUE(recovery.open());

  // The first argument is the position to select afterwards. Two rows are left once a.old has
  // gone, so 7 comes down to 1.
  EXPECT_EQ(recovery.restore_selected(7, no_question), RestoreResult::restored);
  EXPECT_EQ(read_file(a), "alpha bytes");
  EXPECT_FALSE(vr::paths::exists(store.copy(0)));
  EXPECT_EQ(names(recovery), (std::vector<std::string>{"b.old", "c.old"}));
  EXPECT_EQ(recovery.selected(), 1u) << "a position past the end selects the last row";
  EXPECT_EQ(removed, std::vector<std::size_t>{0});

  recovery.select(0);
  EXPECT_EQ(recovery.restore_selected(0, no_question), RestoreResult::restored);
  EXPECT_EQ(recovery.selected(), 0u);
  // b.old was row 1 at the start but row 0 when it left: the callback gets the row in the list of
  // that moment.
  EXPECT_EQ(removed, (std::vector<std::size_t>{0, 0}));
}

TEST(Recovery, RestoreOverAFileThatAppearedAsksFirst) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "replace" : "keep");
    vr::test::TempDir dir;
    Store store(dir);
    const std::string a = store.deposit("a.old", "stored");
    // The deposit freed this path, so the write puts a second, different file there and the
    // restore has to ask.
    dir.write("tree/a.old", "the user's new file");
    Recovery recovery(store.files, texts);
    ASSERT_TRUE(recovery.open());
    std::vector<std::string> asked;
    const auto result = recovery.restore_selected(0, [&](const std::string& path) {
      asked.push_back(path);
      return yes;
    });
    EXPECT_EQ(asked, std::vector<std::string>{a});
    EXPECT_EQ(result, yes ? RestoreResult::restored : RestoreResult::declined);
    EXPECT_EQ(read_file(a), yes ? "stored" : "the user's new file");
    // A declined restore keeps both the copy and the row, so it can be tried again; a confirmed
    // one uses up both.
    EXPECT_EQ(vr::paths::exists(store.copy(0)), !yes);
    EXPECT_EQ(recovery.rows().size(), yes ? 0u : 1u);
  }
}

TEST(Recovery, RestoreWhoseCopyHasGoneCountsOnlyAFileAtThePath) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old");
  const std::string b = store.deposit("b.old");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  vr::paths::remove_file(store.copy(0));
  vr::paths::remove_file(store.copy(1));
  dir.write("tree/a.old", "made again by the user");

  // Without a copy there is nothing to write over the file, so no question is due: the file at the
  // path counts as restored, its bytes stay, and the row goes.
  EXPECT_EQ(recovery.restore_selected(0, no_question), RestoreResult::restored);
  EXPECT_EQ(read_file(a), "made again by the user");
  // b.old has neither a copy nor a file at its path, so the restore fails and the row stays.
  EXPECT_EQ(recovery.restore_selected(0, no_question), RestoreResult::failed);
  EXPECT_FALSE(vr::paths::exists(b));
  EXPECT_EQ(names(recovery), std::vector<std::string>{"b.old"});
}

TEST(Recovery, AHandEditedIndexIsListedAsItStandsAndNeverRestoredRelatively) {
  vr::test::TempDir dir;
  Store store(dir);
  store.deposit("a.old");
  store.deposit("b.old");
  store.deposit("c.old");
  // Line 1 made relative, line 2 emptied (its copy has no source path), a line added without copy.
  ASSERT_TRUE(
      vr::lines::write(store.files.junk_index, {store.tree + "/a.old", "b.old", "", "/nowhere/d.old"}));
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  EXPECT_EQ(names(recovery), (std::vector<std::string>{"a.old", "b.old"}));
  recovery.select(1);
  EXPECT_EQ(recovery.restore_selected(0, no_question), RestoreResult::failed);
  EXPECT_TRUE(vr::paths::exists(store.copy(1)));
  // A relative path would be resolved against the current folder of the process, so that is where
  // a wrong restore would have left the file.
  EXPECT_FALSE(vr::paths::exists("b.old"));
  // Erasing needs no usable source path. The report takes the path as the index gave it, followed
  // by the copy's 5 bytes.
  EXPECT_TRUE(recovery.erase_selected(0, true));
  EXPECT_EQ(store.report().size(), 1u);
  EXPECT_EQ(store.report()[0].substr(0, 8), "b.old|5|");
}

TEST(Recovery, RestoreIntoAFolderThatIsGoneRaisesAndKeepsEverything) {
  vr::test::TempDir dir;
  Store store(dir);
  dir.mkdir("tree/sub");
  dir.write("tree/sub/x.old", "x");
  // Deposited directly, because Store::deposit always names the tree itself as the folder.
  ASSERT_TRUE(vr::junk::JunkStore(store.files.work_dir).deposit(store.tree + "/sub", "x.old"));
  std::filesystem::remove_all(store.tree + "/sub");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  // A missing target folder raises an exception instead of giving RestoreResult::failed. The
  // folder is not made anew, and the copy and the row stay.
  EXPECT_THROW(recovery.restore_selected(0, no_question), vr::CopyError);
  EXPECT_EQ(read_file(store.copy(0)), "x");
  EXPECT_EQ(recovery.rows().size(), 1u);
  EXPECT_FALSE(vr::paths::exists(store.tree + "/sub"));
}

TEST(Recovery, EraseWritesAReportLineOnlyWhenAsked) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old", std::string(1536, 'a'));
  const std::string b = store.deposit("b.old", std::string(100, 'b'));
  const std::string c = store.deposit("c.old");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());

  EXPECT_TRUE(recovery.erase_selected(0, true));
  EXPECT_FALSE(vr::paths::exists(store.copy(0)));
  // The result tells whether a report line was written, not whether the copy was erased: it is
  // false here although the copy goes.
  EXPECT_FALSE(recovery.erase_selected(0, false));
  EXPECT_FALSE(vr::paths::exists(store.copy(1)));
  ASSERT_EQ(store.report().size(), 1u);
  // The path becomes part of a pattern, so its special characters are escaped first; otherwise the
  // dot in a.old would match any character. Date and time are matched by their shape only.
  const std::regex line(std::regex_replace(a, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        R"(\|1,50 Кб\|\d\d\.\d\d\.\d{4}\|\d\d:\d\d:\d\d\|)");
  EXPECT_TRUE(std::regex_match(store.report()[0], line)) << store.report()[0];

  // A copy gone from outside: the line has an empty size.
  vr::paths::remove_file(store.copy(2));
  EXPECT_TRUE(recovery.erase_selected(0, true));
  ASSERT_EQ(store.report().size(), 2u);
  EXPECT_EQ(store.report()[1].substr(0, c.size() + 2), c + "||");
  EXPECT_TRUE(recovery.empty());
  EXPECT_FALSE(recovery.selected().has_value());
  EXPECT_FALSE(vr::paths::exists(a));
  EXPECT_FALSE(vr::paths::exists(b));
}

TEST(Recovery, EraseWithTheReportGoneLosesTheLineAndStillErases) {
  vr::test::TempDir dir;
  Store store(dir);
  store.deposit("a.old");
  vr::paths::remove_file(store.files.junk_report);
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  EXPECT_FALSE(recovery.erase_selected(0, true));
  EXPECT_FALSE(vr::paths::exists(store.copy(0)));
  EXPECT_FALSE(vr::paths::exists(store.files.junk_report));
}

TEST(Recovery, EraseAllWritesOneLinePerRowInListOrder) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old"), b = store.deposit("b.old"), c = store.deposit("c.old");
  std::vector<std::size_t> removed;
  Recovery recovery(store.files, texts, [&](std::size_t row) { removed.push_back(row); });
  ASSERT_TRUE(recovery.open());
  recovery.select(2);
  EXPECT_TRUE(recovery.erase_all(true));
  ASSERT_EQ(store.report().size(), 3u);
  EXPECT_EQ(store.report()[0].substr(0, a.size() + 3), a + "|5|");
  EXPECT_EQ(store.report()[1].substr(0, b.size() + 3), b + "|5|");
  EXPECT_EQ(store.report()[2].substr(0, c.size() + 3), c + "|5|");
  // Row 2 was selected, yet each removal is of row 0: erasing all starts at the top and ignores
  // the selection.
  EXPECT_EQ(removed, (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(vr::paths::count_files(store.files.restored), 1u) << "only the index is left";
}

TEST(Recovery, RestoreAllOffersADeclinedRowAgainAfterLaterRowsCameBack) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old"), b = store.deposit("b.old"), c = store.deposit("c.old");
  dir.write("tree/b.old", "occupied");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  std::vector<std::string> asked;
  std::size_t saved_row = 0;
  recovery.restore_all(saved_row, [&](const std::string& path) {
    asked.push_back(path);
    return false;
  });
  // a comes back, b is declined, c comes back, the saved position offers b again: declined while
  // it is the last row, the command ends.
  EXPECT_EQ(asked, (std::vector<std::string>{b, b}));
  EXPECT_EQ(names(recovery), std::vector<std::string>{"b.old"});
  EXPECT_EQ(read_file(a), "a.old");
  EXPECT_EQ(read_file(c), "c.old");
  EXPECT_EQ(read_file(b), "occupied");
  // A declined row does not move the saved position; only a confirmed replacement does, as the
  // next test shows.
  EXPECT_EQ(saved_row, 0u);
}

TEST(Recovery, RestoreAllRemembersAConfirmedRowAndPassesOverAFailedOne) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old"), b = store.deposit("b.old"), c = store.deposit("c.old");
  const std::string d = store.deposit("d.old");
  ASSERT_EQ(::mkdir(a.c_str(), 0755), 0);  // a folder took a's place: its restore fails
  dir.write("tree/c.old", "occupied");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  std::size_t saved_row = 0;
  std::vector<std::string> asked;
  recovery.restore_all(saved_row, [&](const std::string& path) {
    asked.push_back(path);
    return true;
  });
  // a fails and passes the turn to b; b comes back, the saved position 0 offers a again; it fails,
  // c is replaced after the question (saved row 1), then d at row 1 comes back; a, the last, fails.
  EXPECT_EQ(asked, std::vector<std::string>{c});
  EXPECT_EQ(saved_row, 1u);
  EXPECT_EQ(names(recovery), std::vector<std::string>{"a.old"});
  EXPECT_EQ(read_file(b), "b.old");
  EXPECT_EQ(read_file(c), "c.old");
  EXPECT_EQ(read_file(d), "d.old");
  EXPECT_TRUE(vr::paths::is_directory(a));
}

TEST(Recovery, RestoreAllWithFreePathsEmptiesTheList) {
  vr::test::TempDir dir;
  Store store(dir);
  const std::string a = store.deposit("a.old"), b = store.deposit("b.old"), c = store.deposit("c.old");
  Recovery recovery(store.files, texts);
  ASSERT_TRUE(recovery.open());
  // The saved position is the last row, and the two rows before it must still come back.
  std::size_t saved_row = 2;
  recovery.restore_all(saved_row, no_question);
  EXPECT_TRUE(recovery.empty());
  for (const auto& path : {a, b, c}) EXPECT_EQ(read_file(path), vr::paths::file_name(path));
  EXPECT_TRUE(recovery.drop_index_when_done());
  EXPECT_FALSE(vr::paths::exists(store.files.junk_index));
}

TEST(Recovery, ARowTakenOffTheListKeepsTheIndexAndComesBack) {
  vr::test::TempDir dir;
  Store store(dir);
  store.deposit("a.old");
  store.deposit("b.old");
  {
    Recovery recovery(store.files, texts);
    ASSERT_TRUE(recovery.open());
    // Only the list loses the row; the copy of a.old and its index line stay in the store.
    recovery.remove_selected();
    EXPECT_EQ(names(recovery), std::vector<std::string>{"b.old"});
    EXPECT_EQ(recovery.selected(), 0u);
    EXPECT_TRUE(recovery.erase_selected(0, true));
    // The list is empty but the store still holds a: the index stays.
    EXPECT_FALSE(recovery.drop_index_when_done());
    EXPECT_TRUE(vr::paths::exists(store.files.junk_index));
  }
  // A new object builds its rows from the store again, so a.old returns, while b.old is gone
  // because its copy was erased.
  Recovery again(store.files, texts);
  ASSERT_TRUE(again.open());
  EXPECT_EQ(names(again), std::vector<std::string>{"a.old"});
}
