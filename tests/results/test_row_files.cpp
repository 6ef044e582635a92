#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "results/row_files.h"
#include "results_lists.h"
#include "temp_dir.h"

using vr::results::delete_row_file;
using vr::results::group_of;
using vr::results::kept_copy;
using vr::results::ResultsState;
using vr::results::RowFault;
using vr::results::trash_row_file;
using vr::test::read_file;

namespace {

// Rows of the paths with the marks, each with the identity its file has now.
ResultsState rows_of(const std::vector<std::string>& paths, const std::vector<std::string>& marks) {
  return vr::test::results_of(paths, marks, vr::results::identities_now(paths));
}

// The tree of the swapped-folder case: t/a/f.txt and t/b/f.txt equal, out/f.txt another file.
struct Tree {
  explicit Tree(vr::test::TempDir& dir)
      : a(dir.write("t/a/f.txt", "same")),
        b(dir.write("t/b/f.txt", "same")),
        out(dir.write("out/f.txt", "other")) {}
  // Members are initialised in this order, so the files are also written as a, b, out.
  std::string a, b, out;
};

}  // namespace

TEST(RowFiles, GroupsAreRunsOfEqualMarks) {
  struct Case {
    std::vector<std::string> marks;
    std::size_t rows, row, first, end;
  };
  const std::vector<Case> cases = {
      {{"0", "0", "1", "1", "1", "0", "0"}, 7, 3, 2, 5},
      {{"0", "0", "1", "1", "1", "0", "0"}, 7, 0, 0, 2},
      {{"0", "0", "1", "1", "1", "0", "0"}, 7, 6, 5, 7},
      {{}, 2, 1, 0, 2},          // a single pair has no marks
      {{"0", "0"}, 4, 3, 2, 4},  // rows past the marks
  };
  for (const Case& c : cases) {
    const ResultsState state = vr::test::results_of(std::vector<std::string>(c.rows), c.marks);
    const auto range = group_of(state, c.row);
    EXPECT_EQ(range.first, c.first) << "row " << c.row;
    EXPECT_EQ(range.end, c.end) << "row " << c.row;
  }
}

TEST(RowFiles, DeleteRefusesAFolderSwappedForALinkAfterTheSearch) {
  vr::test::TempDir dir;
  const Tree t(dir);
  const ResultsState state = rows_of({t.a, t.b}, {"0", "0"});
  std::filesystem::rename(dir / "t/b", dir / "t/b.real");
  // The target is relative to the link's own folder t, so t/b/f.txt now leads to out/f.txt. Its
  // last part is still a regular file, so the link shows only when the folders on the way are
  // examined.
  ASSERT_EQ(::symlink("../out", (dir / "t/b").c_str()), 0);

  const auto deleted = delete_row_file(state, 1);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().fault, RowFault::link);
  // The error names the link itself, not the row's file behind it.
  EXPECT_EQ(deleted.error().at, dir / "t/b");
  EXPECT_EQ(read_file(t.out), "other");
  EXPECT_EQ(vr::results::open_row_file(state, 1).error().fault, RowFault::link) << "copy and show refuse too";
  EXPECT_EQ(read_file(dir / "t/b.real/f.txt"), "same");
}

TEST(RowFiles, DeleteRefusesAFileReplacedAfterTheSearch) {
  vr::test::TempDir dir;
  const Tree t(dir);
  const ResultsState state = rows_of({t.a, t.b}, {"0", "0"});
  // Removed and written anew, so another file stands at the same path, with six bytes in place of
  // four.
  std::filesystem::remove(t.b);
  dir.write("t/b/f.txt", "other\n");

  const auto deleted = delete_row_file(state, 1);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().fault, RowFault::changed);
  EXPECT_EQ(read_file(t.b), "other\n");
  EXPECT_EQ(vr::results::open_row_file(state, 1).error().fault, RowFault::changed);
}

// The last unchanged copy of a set stays, whatever happened to the others.
TEST(RowFiles, DeleteKeepsTheLastUnchangedCopyOfAGroup) {
  struct Case {
    const char* what;
    bool seen_after;  // the rows were made after the change (another name of the file was found)
    // A plain function pointer works because the lambdas capture nothing; they get the tree as an
    // argument.
    void (*spoil)(const Tree& t);
  };
  const std::vector<Case> cases = {
      {"the other file vanished", false, [](const Tree& t) { std::filesystem::remove(t.b); }},
      {"the other file changed", false, [](const Tree& t) { std::ofstream(t.b) << "changed"; }},
      {"the other row is another name of this file", true,
       [](const Tree& t) {
         // The old file has to go first, since a hard link cannot be made over an existing name.
         // Afterwards both rows name one file, and deleting by either path would spare no
         // independent copy.
         std::filesystem::remove(t.b);
         std::filesystem::create_hard_link(t.a, t.b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vr::test::TempDir dir;
    const Tree t(dir);
    // Unchanged rows of another group do not count.
    const std::vector<std::string> paths = {t.a, t.b, dir.write("t/c1.txt", "c"), dir.write("t/c2.txt", "c")};
    const std::vector<std::string> marks = {"0", "0", "1", "1"};
    ResultsState state;
    if (!c.seen_after) state = rows_of(paths, marks);
    c.spoil(t);
    // Recorded before the change, the second name would count as a changed file; recorded after
    // it, both rows are unchanged and only their being one file can cause the refusal.
    if (c.seen_after) state = rows_of(paths, marks);
    const auto deleted = delete_row_file(state, 0);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().fault, RowFault::last_copy);
    EXPECT_EQ(read_file(t.a), "same");
  }
}

TEST(RowFiles, DeleteRemovesTheRowsFileAndKeepsTheOthers) {
  vr::test::TempDir dir;
  const Tree t(dir);
  const std::string c = dir.write("t/c/f.txt", "same");
  const ResultsState state = rows_of({t.a, t.b, c}, {"0", "0", "0"});
  ASSERT_TRUE(delete_row_file(state, 1));
  EXPECT_FALSE(std::filesystem::exists(t.b));
  EXPECT_EQ(read_file(t.a), "same");
  EXPECT_EQ(read_file(c), "same");
  // The bulk form: a and c cannot both leave.
  const std::vector<std::size_t> leaving = {2};
  // The list holds the other rows that are to go as well; they cannot serve as the copy that
  // stays.
  EXPECT_FALSE(kept_copy(state, 0, leaving)) << "b is gone and c leaves with a";
  // 99 is no row here, so an empty result fails the comparison.
  EXPECT_EQ(kept_copy(state, 0).value_or(99), 2u);
  // A file that is gone already is no refusal: its row may go.
  EXPECT_TRUE(delete_row_file(state, 1));
}

TEST(RowFiles, DeleteRefusesAFileWithoutWriteBitsAlsoForRoot) {
  vr::test::TempDir dir;
  const Tree t(dir);
  // Done before rows_of, so the missing write bits are part of the recorded identity and the fault
  // cannot be a change. Removing a name needs write access to the folder, not to the file, so the
  // refusal has to come from looking at the mode.
  ASSERT_EQ(::chmod(t.b.c_str(), 0444), 0);
  const ResultsState state = rows_of({t.a, t.b}, {"0", "0"});
  const auto deleted = delete_row_file(state, 1);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().fault, RowFault::write_protected);
  EXPECT_EQ(read_file(t.b), "same");
}

TEST(RowFiles, ARowWithoutIdentityOrWithDotDotIsRefused) {
  vr::test::TempDir dir;
  const Tree t(dir);
  ResultsState state = rows_of({t.a, dir / "t/a/../b/f.txt", t.b}, {"0", "0", "0"});
  EXPECT_EQ(delete_row_file(state, 1).error().fault, RowFault::bad_path);
  state.rows[2].seen.reset();  // nothing was seen of it
  EXPECT_EQ(delete_row_file(state, 2).error().fault, RowFault::changed);
  EXPECT_EQ(read_file(t.b), "same");
}

// Moved here with the delete: a folder at the path, a file already gone, an immutable file.
TEST(RowFiles, DeleteLeavesAFolderAndAnImmutableFileAndPassesAGoneFile) {
  vr::test::TempDir dir;
  const Tree t(dir);
  const std::string c = dir.write("t/c/f.txt", "same");
  const ResultsState state = rows_of({t.a, t.b, c}, {"0", "0", "0"});
  std::filesystem::remove(c);
  std::filesystem::create_directory(c);
  EXPECT_EQ(delete_row_file(state, 2).error().fault, RowFault::not_a_file);
  EXPECT_TRUE(std::filesystem::is_directory(c));
  std::filesystem::remove(c);
  EXPECT_TRUE(delete_row_file(state, 2)) << "nothing at the path: the row may go";

  if (std::system(("chattr +i '" + t.b + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i is not available here (needs root and ext4 or alike)";
  }
  // Seen after the attribute changed: a change since the search would refuse it as changed.
  const auto deleted = delete_row_file(rows_of({t.a, t.b}, {"0", "0"}), 1);
  std::system(("chattr -i '" + t.b + "'").c_str());
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().fault, RowFault::write_protected);
  EXPECT_EQ(read_file(t.b), "same");
}

// Rows from a list (a reload, a saved list): Delete on a row compares its file with the kept copy
// byte for byte first, to the trash or for good; an equal pair goes.
TEST(RowFiles, DeleteOfARowFromAListComparesItFirst) {
  for (const bool to_trash : {false, true}) {
    SCOPED_TRACE(to_trash ? "to the trash" : "for good");
    vr::test::TempDir dir;
    const Tree t(dir);
    dir.write("t/b/f.txt", "sane");  // same size, other bytes, before the list is read
    ResultsState state = rows_of({t.a, t.b}, {"0", "0"});
    state.equality = vr::results::Equality::from_file;
    vr::TrashCan trash(dir / "data/Trash");
    const auto refused = to_trash ? trash_row_file(state, 1, trash) : delete_row_file(state, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().fault, RowFault::not_equal);
    EXPECT_EQ(read_file(t.b), "sane");
    dir.write("t/b/f.txt", "same");
    state = rows_of({t.a, t.b}, {"0", "0"});
    state.equality = vr::results::Equality::from_file;
    EXPECT_TRUE(to_trash ? trash_row_file(state, 1, trash) : delete_row_file(state, 1));
    EXPECT_FALSE(std::filesystem::exists(t.b));
    EXPECT_EQ(read_file(t.a), "same");
  }
}
