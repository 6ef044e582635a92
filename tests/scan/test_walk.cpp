#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>

#include "common/file_copy.h"
#include "common/paths.h"
#include "junk/junk_store.h"
#include "packed_strings.h"
#include "scan/walk.h"
#include "scan_test_support.h"
#include "temp_dir.h"

using vr::MaskEntry;
using vr::scan::walk;
using vr::scan::WalkOutcome;
using vr::scan::WalkRules;
using vr::scan::test::RecordingProgress;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

using Deposited = std::vector<std::pair<std::string, std::string>>;

// Files are written with one byte; names ending in '/' are folders.
void make_tree(const TempDir& dir, const std::vector<std::string>& names) {
  // A name must not be empty, since back() is called on it. Parent folders need no entry of their
  // own: "a/a1/deep.txt" is enough to get a and a/a1.
  for (const auto& name : names) {
    if (name.back() == '/') {
      dir.mkdir(name);
    } else {
      dir.write(name, "x");
    }
  }
}

std::vector<std::string> under(const TempDir& dir, const std::vector<std::string>& relative) {
  std::vector<std::string> out;
  for (const auto& r : relative) out.push_back(dir / r);
  return out;
}

// Folders are listed ahead by workers, also on a machine of one core.
WalkRules all_files() {
  // The junk and excluded masks stay empty, so every regular file with a usable name is taken;
  // tests that need junk add their masks to the returned rules.
  WalkRules rules;
  rules.mask_box = "*.*";
  rules.threads = 4;
  return rules;
}

// Walks with the rules and records every deposit.
WalkOutcome walk_recording(const std::string& folder, const WalkRules& rules, RecordingProgress& progress,
                           Deposited& deposited) {
  // The callback just notes folder and name and leaves the file where it is. The tree is therefore
  // unchanged after a walk and can be walked again.
  return walk(folder, rules, progress,
              [&](const std::string& f, const std::string& name) { deposited.emplace_back(f, name); });
}

WalkOutcome walk_all(const std::string& folder, RecordingProgress& progress) {
  Deposited deposited;
  return walk_recording(folder, all_files(), progress, deposited);
}

// Puts a newline after every line, the last one included, so that text appended by a child
// process, such as a count, begins on a line of its own.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Seven files in six folders over three levels, given in mixed order so that the order of creation
// cannot pass for the listing order. The names a and B, and A0 and a1, tell sorting by letters
// from sorting by bytes.
const std::vector<std::string> kLevels = {
    "r.txt", "B/b.txt", "a/a.txt", "a/A0/x.txt", "a/a1/deep.txt", "B/b1/b1.txt", "a/a1/a2/deepest.txt"};

}  // namespace

// All folders of one level come before those of the next: a and B, then a/A0, a/a1 and B/b1, then
// a/a1/a2. The folder is given with and without a slash at the end, and both must lead to the same
// paths, with no doubled slash.
TEST(Walk, LevelByLevelInListingOrder) {
  TempDir dir;
  make_tree(dir, kLevels);
  const std::vector<std::string> expected = under(
      dir,
      {"r.txt", "a/a.txt", "B/b.txt", "a/A0/x.txt", "a/a1/deep.txt", "B/b1/b1.txt", "a/a1/a2/deepest.txt"});
  for (const std::string& chosen : {dir.path(), dir.path() + "/"}) {
    SCOPED_TRACE(chosen);
    RecordingProgress progress;
    const WalkOutcome outcome = walk_all(chosen, progress);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(vr::test::strings(outcome.files), expected);
    EXPECT_EQ(outcome.folder_count, 6u);  // the chosen folder is not counted
  }
}

TEST(Walk, FolderWithoutSubfoldersCountsNone) {
  TempDir dir;
  make_tree(dir, {"one.txt", "two.txt"});
  RecordingProgress progress;
  const WalkOutcome outcome = walk_all(dir.path(), progress);
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"one.txt", "two.txt"}));
  EXPECT_EQ(outcome.folder_count, 0u);
  // One yield for each of the two entries and none for finishing the chosen folder itself, which
  // also reports no folder count.
  EXPECT_EQ(progress.yields, 2u);
  EXPECT_TRUE(progress.folder_counts.empty());
}

TEST(Walk, ProgressAfterEveryEntryAndFolder) {
  TempDir dir;
  make_tree(dir, kLevels);
  RecordingProgress progress;
  const WalkOutcome outcome = walk_all(dir.path(), progress);
  EXPECT_EQ(progress.yields, 13u + 6u);  // 13 entries, 6 folders after the chosen one
  // The counter shows the folders known so far, not those finished: after a it is 4 (a, B, a/A0,
  // a/a1), after B 5 with B/b1, after a/A0 still 5, and after a/a1 6 with a/a1/a2. The chosen
  // folder is not in this list, so a has index 0.
  EXPECT_EQ(progress.folder_counts, (std::vector<std::string>{"4", "5", "5", "6", "6", "6"}));
  EXPECT_EQ(progress.file_counts, (std::vector<std::string>{"2", "3", "4", "5", "6", "7"}));
  // 100 / folder list length * index, truncated: 0, 20, 40, 50, 66, 83.
  EXPECT_EQ(progress.gauges, (std::vector<int>{20, 40, 50, 66, 83}));
  EXPECT_TRUE(progress.details.empty());  // show_scanned_paths is off

  WalkRules rules = all_files();
  rules.show_scanned_paths = true;
  RecordingProgress shown;
  Deposited deposited;
  walk_recording(dir.path(), rules, shown, deposited);
  // With the option on, the path of each taken file is shown once, in the order of the resulting
  // list.
  EXPECT_EQ(shown.details, vr::test::strings(outcome.files));
}

TEST(Walk, GaugeNeverGoesBack) {
  TempDir dir;
  make_tree(dir, {"a/", "b/"});
  for (int i = 1; i <= 9; ++i) dir.mkdir("c/c" + std::to_string(i));
  RecordingProgress progress;
  walk_all(dir.path(), progress);
  // After b the gauge shows 33; c then grows the list to 12 folders, and 100 / 12 * 2, 3, 4
  // fall below 33, so the gauge holds until 100 / 12 * 5.
  ASSERT_GE(progress.gauges.size(), 2u);
  // b has index 1 in a list of 3, so 100 / 3 * 1 gives 33. The nine folders in c make the list 12
  // long: c, c1 and c2 would give 16, 25 and 33, and the next value shown is 41, from c3 at index
  // 5.
  EXPECT_EQ(progress.gauges[0], 33);
  EXPECT_EQ(progress.gauges[1], 41);
  // With less_equal, two equal neighbours already count as unsorted, so each value must be greater
  // than the one before; showing 33 a second time would fail. The last folder has index 11 of 12,
  // which gives 91, so the walk itself never shows 100.
  EXPECT_TRUE(std::is_sorted(progress.gauges.begin(), progress.gauges.end(), std::less_equal<int>()));
  EXPECT_LT(progress.gauges.back(), 100);
}

TEST(Walk, JunkGoesToTheDepositAndNeverIntoTheList) {
  TempDir dir;
  make_tree(dir, {"x.tmp", "keep.mp3", "notes.txt", "sub/y.TMP", "sub/z.mp3", "sub/w.txt", "sub/~a.doc",
                  "sub/unit.~pas", "sub/unit.~1"});
  WalkRules rules;
  rules.junk_masks = {{"*.bak", true}, {"*.tmp", true}, {"~*.*", true}, {"*.~*", true}};
  // *.tmp stands among the junk masks and the excluded masks. x.tmp is still deposited, so junk is
  // decided before exclusion; it is also decided before the mask box, which would take nothing but
  // .mp3 files.
  rules.excluded_masks = {{"*.tmp", true}, {"*.txt", true}};
  rules.mask_box = "*.mp3";
  RecordingProgress progress;
  Deposited deposited;
  const WalkOutcome outcome = walk_recording(dir.path(), rules, progress, deposited);
  // The deposit here moves nothing, and still no junk file is taken.
  EXPECT_EQ(deposited, (Deposited{{dir.path(), "x.tmp"},
                                  {dir / "sub", "unit.~pas"},
                                  {dir / "sub", "y.TMP"},
                                  {dir / "sub", "~a.doc"}}));
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"keep.mp3", "sub/z.mp3"}));
}

TEST(Walk, LinkLoopsAndFifosNeitherHangNorAppear) {
  TempDir dir;
  make_tree(dir, {"a/f.txt"});
  // This link leads back to the tree's top and the next one to its own folder; a walk that
  // followed either would go round in circles. link.tmp and pipe.tmp match the junk mask, so they
  // show that only regular files are deposited. Opening a pipe without a writer for reading would
  // block, hence the word hang in the test's name.
  ASSERT_EQ(::symlink("..", (dir / "a/loop").c_str()), 0);
  ASSERT_EQ(::symlink(".", (dir / "self").c_str()), 0);
  ASSERT_EQ(::symlink("a/f.txt", (dir / "link.tmp").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.tmp").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "a/pipe.txt").c_str(), 0644), 0);
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  RecordingProgress progress;
  Deposited deposited;
  const WalkOutcome outcome = walk_recording(dir.path(), rules, progress, deposited);
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"a/f.txt"}));
  EXPECT_EQ(outcome.folder_count, 1u);
  EXPECT_TRUE(deposited.empty());
}

TEST(Walk, UnreadableFolderIsSkipped) {
  TempDir dir;
  make_tree(dir, {"locked/inside.txt", "locked/sub/deeper.txt", "open/o.txt", "z.txt"});
  // The unprivileged user has to get through the test folder itself; only locked is meant to be
  // closed to it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  // Root reads any folder, so the walk runs as an unprivileged user in a child.
  const auto outcome = vr::scan::test::run_in_child([&]() -> std::string {
    if (!vr::scan::test::become_nobody()) return "SKIP: cannot become an unprivileged user";
    vr::NullProgress progress;
    const WalkOutcome walked = walk(dir.path(), all_files(), progress, [](const auto&, const auto&) {});
    return joined(vr::test::strings(walked.files)) + std::to_string(walked.folder_count);
  });
  ::chmod((dir / "locked").c_str(), 0755);
  // The rights of locked were given back just before, ahead of the first check that can leave the
  // test, so a failure does not leave a closed folder behind.
  ASSERT_FALSE(outcome.crashed);
  if (outcome.skipped) GTEST_SKIP() << outcome.text;
  // The count follows the last newline. It is 2 because locked is counted as found although it
  // cannot be listed; its subfolder never becomes known.
  EXPECT_EQ(outcome.text, joined(under(dir, {"z.txt", "open/o.txt"})) + "2");
}

TEST(Walk, FolderRemovedDuringTheWalkIsSkipped) {
  TempDir dir;
  make_tree(dir, {"a/a.txt", "b/b.txt", "b/sub/s.txt", "c/c.txt", "c/deep/d.txt"});
  RecordingProgress progress;
  progress.on_folder_count = [&](std::size_t shown) {
    // The workers may or may not have listed b by the time it is removed, and the result must be
    // the same in both cases: b itself was found and counts, but nothing inside it does, so b/sub
    // is missing from the 4.
    if (shown == 1) std::filesystem::remove_all(dir / "b");  // a is done, b is next
  };
  const WalkOutcome outcome = walk_all(dir.path(), progress);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"a/a.txt", "c/c.txt", "c/deep/d.txt"}));
  EXPECT_EQ(outcome.folder_count, 4u);  // a, b, c, c/deep
}

TEST(Walk, StopEndsTheWalkAtOnce) {
  TempDir dir;
  // Yields: [a] 1, j1.tmp 2, k.txt 3; in a: j2.tmp 4, k.txt 5; after a 6.
  make_tree(dir, {"a/j2.tmp", "a/k.txt", "j1.tmp", "k.txt"});
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  struct Case {
    std::size_t stop_at;
    std::size_t deposits;
  };
  // The deposits follow from the yields above: a stop at 1 comes before j1.tmp is examined, at 2
  // right after its deposit, at 4 after that of j2.tmp. A stop at 6 falls on the yield after
  // folder a and still comes before its folder count is shown. The same tree serves all cases
  // because the callback moves nothing.
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{6, 2}}) {
    SCOPED_TRACE(c.stop_at);
    RecordingProgress progress;
    progress.stop_at = c.stop_at;
    Deposited deposited;
    const WalkOutcome outcome = walk_recording(dir.path(), rules, progress, deposited);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_EQ(progress.yields, c.stop_at);  // nothing examined after the stop
    EXPECT_EQ(deposited.size(), c.deposits);
    EXPECT_TRUE(progress.folder_counts.empty());
  }
  // The whole walk has 6 yields, so a stop asked for at the 7th is never reached and the walk ends
  // normally with its files.
  RecordingProgress unstopped;
  unstopped.stop_at = 7;
  Deposited deposited;
  const WalkOutcome outcome = walk_recording(dir.path(), rules, unstopped, deposited);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"k.txt", "a/k.txt"}));
}

TEST(Walk, CopyErrorFromTheDepositPropagates) {
  TempDir dir;
  make_tree(dir, {"a/later.txt", "j.tmp", "k.txt"});
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  RecordingProgress progress;
  try {
    // The walk has to let the error through to its caller. The deposit of an entry comes before
    // its yield, so only the yield for folder a has happened when j.tmp fails, and k.txt is not
    // examined.
    walk(dir.path(), rules, progress,
         [](const std::string&, const std::string&) { throw vr::CopyError("/store/Restored/0000"); });
    ADD_FAILURE() << "no CopyError";
  } catch (const vr::CopyError& error) {
    EXPECT_EQ(error.destination(), "/store/Restored/0000");
  }
  EXPECT_EQ(progress.yields, 1u);  // after "[a]"; nothing after the failed deposit
}

TEST(Walk, RootIsWrittenAsTheEmptyText) {
  if (!vr::test::is_root()) GTEST_SKIP() << "needs root to change the root folder";
  TempDir dir;
  make_tree(dir, {"r.txt", "junk.tmp", "sub/s.txt", "sub/junk.tmp"});
  // The walk of "/" runs in a child whose root folder is the test folder.
  const auto outcome = vr::scan::test::run_in_child([&]() -> std::string {
    // chroot does not move the current folder, so chdir has to follow to bring it inside the new
    // root too. Doing this in the child keeps the root of the test process as it was.
    if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) return "SKIP: cannot change the root folder";
    WalkRules rules = all_files();
    rules.junk_masks = {{"*.tmp", true}};
    vr::NullProgress progress;
    std::string deposits;
    const WalkOutcome walked = walk("/", rules, progress, [&](const std::string& f, const std::string& name) {
      deposits += f + "|" + name + "\n";
    });
    return joined(vr::test::strings(walked.files)) + deposits;
  });
  ASSERT_FALSE(outcome.crashed);
  if (outcome.skipped) GTEST_SKIP() << outcome.text;
  // The files read "/r.txt" and not "//r.txt", while the deposit callback gets the root as "/" and
  // a folder below it as "/sub". The lines of the files come first, then those of the deposits.
  EXPECT_EQ(outcome.text, "/r.txt\n/sub/s.txt\n/|junk.tmp\n/sub|junk.tmp\n");
}

namespace {

// Runs a hook at every yield, with the number of yields so far.
class HookedProgress : public RecordingProgress {
 public:
  // The base class counts first, so the hook sees a number that includes the current yield. The
  // stop answer is fixed before the hook runs, which means a hook can change the tree but not the
  // answer.
  bool yield() override {
    const bool stop = RecordingProgress::yield();
    if (on_yield) on_yield(yields);
    return stop;
  }
  std::function<void(std::size_t)> on_yield;
};

// mv folder folder.real; ln -s target folder
void swap_for_link(const std::string& folder, const std::string& target) {
  // The rename comes first because symlink needs the name to be free. A failed ASSERT leaves just
  // this function, not the test that called it.
  ASSERT_EQ(::rename(folder.c_str(), (folder + ".real").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
}

}  // namespace

TEST(Walk, AFolderSwappedForALinkIsNotFollowed) {
  TempDir dir;
  make_tree(dir, {"tree/a/a.txt", "tree/d/inside.txt", "outside/secret.txt", "outside/x.tmp"});
  const std::string work = dir.mkdir("work");
  dir.mkdir("work/Restored");
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  RecordingProgress progress;
  // The real store is used, so following the link would truly move outside/x.tmp and leave an
  // entry in the index. The work folder lies beside tree, which keeps the store's own files out of
  // the walk.
  progress.on_folder_count = [&](std::size_t shown) {
    if (shown == 1) swap_for_link(dir / "tree/d", dir / "outside");  // a is done, d is next
  };
  vr::junk::JunkStore store(work);
  const WalkOutcome outcome = walk(dir / "tree", rules, progress,
                                   [&](const std::string& f, const std::string& n) { store.deposit(f, n); });
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"tree/a/a.txt"}));
  EXPECT_EQ(read_file(dir / "outside/x.tmp"), "x") << "a junk file outside the tree was moved";
  EXPECT_TRUE(store.list_entries().empty());
  // The swapped folder counts as the one thing not taken. Its inside.txt, now in tree/d.real, must
  // not appear under the old path.
  EXPECT_EQ(outcome.untaken, 1u);
}

TEST(Walk, TheDepositDoesNotFollowAFolderSwappedWhileItIsExamined) {
  TempDir dir;
  make_tree(dir, {"tree/d/a.txt", "outside/b.tmp"});
  // This b.tmp is given other bytes than the "x" of outside/b.tmp, so the stored copy tells which
  // of the two files was taken.
  dir.write("tree/d/b.tmp", "inside");
  const std::string work = dir.mkdir("work");
  dir.mkdir("work/Restored");
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  HookedProgress progress;
  // Yield 1 follows the entry d of the tree, yield 2 the entry a.txt of d: d is listed, and its
  // junk file b.tmp is next.
  progress.on_yield = [&](std::size_t n) {
    if (n == 2) swap_for_link(dir / "tree/d", dir / "outside");
  };
  vr::junk::JunkStore store(work);
  walk(dir / "tree", rules, progress,
       [&](const std::string& f, const std::string& n) { store.deposit(f, n); });
  EXPECT_EQ(read_file(dir / "outside/b.tmp"), "x") << "the deposit followed the swapped folder";
  const auto entries = store.list_entries();
  ASSERT_EQ(entries.size(), 1u);
  // The entry keeps the path under which the walk met the file, although the folder was called
  // d.real when the file was moved. The bytes and the missing file in d.real show that it came
  // from the folder that was listed.
  EXPECT_EQ(entries[0].source_path, dir / "tree/d/b.tmp");
  EXPECT_EQ(read_file(store.copy_path(0)), "inside");
  EXPECT_FALSE(vr::paths::exists(dir / "tree/d.real/b.tmp"));
}

namespace {

// Makes `levels` nested folders of one long name below the folder, a file in each (and one in
// the folder itself), all through descriptors: the deepest paths exceed the system's path limit.
// Returns the number of files made.
int make_deep_tree(const std::string& folder, const std::string& name, int levels) {
  // Each step works relative to the descriptor of the current folder, so the kernel never sees
  // more than one name at a time. Level 0 is the given folder, so 20 levels give 21 files; a
  // smaller number tells the caller that a step failed.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int files = 0;
  for (int level = 0; fd >= 0; ++level) {
    const int file = ::openat(fd, "f.txt", O_WRONLY | O_CREAT, 0644);
    if (file >= 0) {
      ::close(file);
      ++files;
    }
    if (level == levels || ::mkdirat(fd, name.c_str(), 0755) != 0) break;
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    // The parent is closed before moving on, so one folder is open at a time. If the open failed,
    // fd is negative and ends the loop; after a break it is still open and is closed below.
    fd = next;
  }
  if (fd >= 0) ::close(fd);
  return files;
}

// Removes what make_deep_tree made, innermost first, through descriptors.
void remove_deep_tree(int parent, const std::string& name) {
  // The recursion ends where no folder of that name exists any more. Each level removes its file
  // and its subfolder before its parent removes it, since AT_REMOVEDIR works on empty folders
  // only. One descriptor per level stays open on the way down.
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  ::unlinkat(fd, "f.txt", 0);
  remove_deep_tree(fd, name);
  ::close(fd);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

// Folders beyond the path limit are walked; their files, which nothing could open by path, are
// left alone and counted.
TEST(Walk, FilesBeyondThePathLimitAreLeftAndCounted) {
  TempDir dir;
  const std::string name(250, 'n');
  ASSERT_EQ(make_deep_tree(dir.path(), name, 20), 21);
  std::size_t reachable = 0;
  for (std::size_t level = 0; level <= 20; ++level) {
    // PATH_MAX includes the closing zero byte, hence less than and not less or equal. Each level
    // adds 251 characters: with a test folder path of 20 characters and the 4096 of Linux, level
    // 16 gives 20 + 4016 + 6 = 4042 and fits, level 17 does not, so 17 files are reachable and 4
    // are left.
    if (dir.path().size() + level * (name.size() + 1) + std::string("/f.txt").size() < PATH_MAX) ++reachable;
  }
  // Both bounds make sure the tree has files on either side of the limit; otherwise one half of
  // the test would check nothing.
  ASSERT_GT(reachable, 1u);
  ASSERT_LT(reachable, 21u);
  RecordingProgress progress;
  const WalkOutcome outcome = walk_all(dir.path(), progress);
  EXPECT_EQ(outcome.files.size(), reachable);
  for (const auto& file : vr::test::strings(outcome.files)) EXPECT_LT(file.size(), std::size_t{PATH_MAX});
  EXPECT_EQ(outcome.folder_count, 20u);
  EXPECT_EQ(outcome.left_alone, 21u - reachable);
  // The tree is taken down through descriptors as well, because its deepest paths are too long to
  // be named in one call.
  const int top = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  remove_deep_tree(top, name);
  ::close(top);
}

TEST(Walk, NamesWithLineBreaksAreNeitherListedNorDeposited) {
  TempDir dir;
  make_tree(dir, {"ok.mp3", "a\nb.mp3", "c\rd.mp3", "x\ny.tmp", "e\nf/g.mp3", "h/i.mp3"});
  WalkRules rules = all_files();
  rules.junk_masks = {{"*.tmp", true}};
  RecordingProgress progress;
  Deposited deposited;
  const WalkOutcome outcome = walk_recording(dir.path(), rules, progress, deposited);
  EXPECT_EQ(vr::test::strings(outcome.files), under(dir, {"ok.mp3", "h/i.mp3"}));
  EXPECT_TRUE(deposited.empty());
  // The file inside the folder e\nf is not counted, because a folder with such a name is not
  // entered: it counts as one and its contents stay unknown. That leaves h as the single folder
  // counted. x\ny.tmp matches the junk mask and still stays, since the line-based index could not
  // keep its path.
  EXPECT_EQ(outcome.untaken, 4u);  // three files and a folder
  EXPECT_EQ(outcome.left_alone, 4u);
  EXPECT_EQ(outcome.folder_count, 1u);
}

// Asked to, a walk of two threads looks every file it takes up as the search would (stat, links
// followed) on the second; the answers stand in the order of the files. With one thread, or with
// more (which list ahead), it does not.
TEST(Walk, TakenFilesAreLookedUpInTheirOrder) {
  TempDir dir;
  make_tree(dir, kLevels);
  dir.write("a/big.dat", std::string(5000, 'b'));
  dir.write("junk.tmp", "j");
  ASSERT_EQ(::link((dir / "r.txt").c_str(), (dir / "B/hard.txt").c_str()), 0);
  for (const unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    WalkRules rules = all_files();
    rules.threads = threads;
    rules.look_up_files = true;
    rules.junk_masks = {{"*.tmp", true}};
    RecordingProgress progress;
    Deposited deposited;
    const WalkOutcome outcome = walk_recording(dir.path(), rules, progress, deposited);
    const std::vector<std::string> files = vr::test::strings(outcome.files);
    if (threads != 2) {
      EXPECT_TRUE(outcome.statuses.empty());
      continue;
    }
    ASSERT_EQ(outcome.statuses.size(), files.size());
    ASSERT_GE(files.size(), 9u);
    for (std::size_t k = 0; k < files.size(); ++k) {
      struct stat st {};
      ASSERT_EQ(::stat(files[k].c_str(), &st), 0) << files[k];
      const vr::ListedStatus expected = vr::listed_status(st);
      EXPECT_TRUE(outcome.statuses[k].exists) << files[k];
      EXPECT_TRUE(outcome.statuses[k].regular) << files[k];
      EXPECT_EQ(outcome.statuses[k].identity, expected.identity) << files[k];
    }
  }
  // Not asked, or stopped: none.
  RecordingProgress progress;
  EXPECT_TRUE(walk_all(dir.path(), progress).statuses.empty());
  WalkRules rules = all_files();
  rules.threads = 2;
  rules.look_up_files = true;
  RecordingProgress stopping;
  stopping.stop_at = 3;
  Deposited deposited;
  EXPECT_TRUE(walk_recording(dir.path(), rules, stopping, deposited).statuses.empty());
}
