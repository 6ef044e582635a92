// The cleanup run on real files: lists from another run compared byte for byte before any act,
// hard links on a tmpfs, clones on a btrfs image, files that changed, vanished or lie behind a
// link, a folder swapped for a link at the instant of the act, the trash that refuses, the log's
// keywords, the work folder's lock, a stop half-way, and the last copy of a set.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_run.h"
#include "cleanup/cleanup_undo.h"
#include "cleanup/row_groups.h"
#include "common/fd_io.h"
#include "common/file_acts.h"
#include "common/lines.h"
#include "real_faults.h"
#include "results/row_files.h"
#include "results_lists.h"
#include "temp_dir.h"

using namespace vr::cleanup;
using vr::results::Equality;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

// The results of a search (or, from_file, of a reload): the paths with their marks, and what
// the search or the reload saw of each file.
vr::results::ResultsState state_of(const std::vector<std::string>& paths, const std::string& marks,
                                   Equality equality = Equality::proved) {
  auto state = vr::test::results_of(paths, vr::test::marks_of(marks), vr::results::identities_now(paths));
  state.equality = equality;
  return state;
}

std::vector<FileGroup> groups_of(const vr::results::ResultsState& state) {
  std::vector<FileGroup> groups;
  for (const auto& rows : row_groups(state.marks(), state.rows.size())) {
    FileGroup& group = groups.emplace_back();
    for (std::size_t row : rows) {
      const auto& seen = state.rows[row].seen;
      group.push_back({row, state.rows[row].path, seen ? seen->size : 0,
                       seen ? std::optional(seen->modified_ns) : std::nullopt});
    }
  }
  return groups;
}

// Uses lstat, so a symbolic link gives its own inode and not that of its target. 0 means the path
// could not be examined.
ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A dangling symbolic link still counts as present, because lstat looks at the link itself.
bool gone(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0;
}

// Names the run left behind in a folder: its temporary files.
std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".vr-", 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Stops after the given number of yields; keeps the action lines it was given.
class StoppingProgress : public vr::NullProgress {
 public:
  explicit StoppingProgress(int yields, std::vector<std::string>* actions = nullptr)
      : left_(yields), actions_(actions) {}
  // The old value is compared before it is lowered: with 4, the calls see 4, 3, 2, 1 and go on,
  // and the fifth sees 0 and asks for a stop. Every later call asks for it too.
  bool yield() override { return left_-- <= 0; }
  void set_action(const std::string& text) override {
    if (actions_) actions_->push_back(text);
  }

 private:
  int left_;
  // Borrowed and may be null; the caller's vector must outlive the run.
  std::vector<std::string>* actions_;
};

// A run that keeps the first row of each group, its trash and its work folder in dir.
struct Runner {
  explicit Runner(TempDir& folder) : dir(folder) {}
  TempDir& dir;
  CleanupHooks hooks;
  KeepRule keep = KeepRule::FirstRow;
  std::string keep_folder;
  std::vector<std::string> protected_folders;

  CleanupOutcome run(const vr::results::ResultsState& state, Disposal act,
                     vr::Progress&& progress = vr::NullProgress()) {
    CleanupChoice choice;
    choice.keep = keep;
    choice.folder = keep_folder;
    choice.act = act;
    choice.protected_folders = protected_folders;
    CleanupRequest request;
    request.act = act;
    request.keep = keep;
    request.log_path = dir / "work/Cleanup.txt";
    request.work_folder = dir.mkdir("work");
    request.home_trash = dir / "data/Trash";
    return run_cleanup(state, make_plan(groups_of(state), choice), request, hooks, progress);
  }
  std::vector<std::string> log() const {
    return vr::lines::read(dir / "work/Cleanup.txt").value_or(std::vector<std::string>{});
  }
};

constexpr Disposal kActs[] = {Disposal::Trash, Disposal::Delete, Disposal::HardLink, Disposal::Clone};

// Where an act's files can be made: for a clone a btrfs image mounted on dir's folder (the tree
// by default), for the others dir itself. reason: why a clone cannot be tried here.
struct ActPlace {
  ActPlace(TempDir& dir, Disposal act, const std::string& folder = "tree") {
    if (act != Disposal::Clone) return;
    image.emplace(dir / "btrfs.img", dir.mkdir(folder));
    reason = image->reason();
  }
  std::optional<vr::test::BtrfsImage> image;
  std::string reason;
};

// The fields of a log line.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
    out.push_back(line.substr(from, tab - from));
  }
  out.push_back(line.substr(from));
  return out;
}

}  // namespace

// A list from another run: a/f.txt and b/f.txt were copies, then b/f.txt was edited (same size,
// its time put back or not) or a hand-written list named two files of other sizes as copies.
// Reloaded, every act compares the pair byte for byte first and leaves both files as they are.
TEST(CleanupRun, AListFromAnotherRunIsComparedBeforeEveryAct) {
  struct Case {
    const char* name;
    std::string kept, copy;
    bool time_put_back;
  };
  const Case cases[] = {
      {"edited, same size", "thesis, version 1", "thesis, version 2", false},
      {"edited, same size, time put back", "thesis, version 1", "thesis, version 2", true},
      {"sizes differ", "my thesis (17 b)\n", "another file, 24 bytes\n", false},
  };
  for (const Disposal act : kActs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(disposal_name(act)) + ": " + c.name);
      TempDir dir;
      const ActPlace place(dir, act);
      if (!place.reason.empty()) {
        std::cerr << "not tried: " << place.reason << "\n";
        break;
      }
      const std::string kept = dir.write("tree/a/f.txt", c.kept);
      const std::string copy = dir.write("tree/b/f.txt", c.kept);
      struct stat before {};
      ASSERT_EQ(::stat(copy.c_str(), &before), 0);
      dir.write("tree/b/f.txt", c.copy);
      if (c.time_put_back) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
      }
      Runner runner(dir);
      const auto outcome = runner.run(state_of({kept, copy}, "00", Equality::from_file), act);
      EXPECT_EQ(outcome.done, 0u);
      EXPECT_EQ(outcome.skipped_for(Reason::not_equal), 1u);
      EXPECT_EQ(read_file(kept), c.kept);
      EXPECT_EQ(read_file(copy), c.copy);
      EXPECT_NE(inode_of(kept), inode_of(copy));
      const auto log = runner.log();
      ASSERT_EQ(log.size(), 2u);
      EXPECT_EQ(fields(log[1])[1], "skip");
      EXPECT_EQ(fields(log[1]).back(), "reason=not-equal");
    }
    // Equal after all: compared, then done.
    TempDir dir;
    const ActPlace place(dir, act);
    if (!place.reason.empty()) continue;
    const std::string kept = dir.write("tree/a/f.txt", "equal");
    const std::string copy = dir.write("tree/b/f.txt", "equal");
    Runner runner(dir);
    EXPECT_EQ(runner.run(state_of({kept, copy}, "00", Equality::from_file), act).done, 1u)
        << disposal_name(act);
    EXPECT_EQ(read_file(kept), "equal");
  }
}

// A copy of this process's own search whose mode, name or bytes changed since: its change time
// moved, so it is left alone even where size and modification time are the same.
TEST(CleanupRun, AChangeSinceTheSearchIsSeenByTheChangeTime) {
  TempDir dir;
  const std::string kept = dir.write("tree/a/f.txt", "same\n");
  const std::string copy = dir.write("tree/b/f.txt", "same\n");
  const auto state = state_of({kept, copy}, "00");
  ASSERT_EQ(::chmod(copy.c_str(), 0600), 0);
  Runner runner(dir);
  const auto outcome = runner.run(state, Disposal::Delete);
  EXPECT_EQ(outcome.skipped_for(Reason::changed), 1u);
  EXPECT_FALSE(gone(copy));
}

TEST(CleanupRun, HardLinksOnATmpfsKeepEveryPathAndLogWhatAnUndoNeeds) {
  TempDir dir;
  const std::string disk = dir.mkdir("disk");
  vr::test::SmallDisk tmpfs(disk, "4m");
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string kept = dir.write("disk/a/photo.jpg", "same bytes\n");
  const std::string copy1 = dir.write("disk/b/photo.jpg", "same bytes\n");
  const std::string copy2 = dir.write("disk/c/photo (2).jpg", "same bytes\n");
  ASSERT_EQ(::chmod(copy1.c_str(), 0640), 0);
  const auto state = state_of({kept, copy1, copy2}, "000");

  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state, Disposal::HardLink);
  EXPECT_EQ(outcome.done, 2u);
  EXPECT_EQ(outcome.skipped(), 0u);
  EXPECT_EQ(outcome.bytes, 2 * 11);
  EXPECT_EQ(outcome.rows_done, (std::vector<std::size_t>{1, 2}));
  for (const auto& copy : {copy1, copy2}) {
    EXPECT_EQ(inode_of(copy), inode_of(kept)) << copy;
    EXPECT_EQ(read_file(copy), "same bytes\n");
  }
  // The kept file's change time moved with the links: its row is seen again.
  ASSERT_EQ(outcome.kept_seen_again.size(), 1u);
  EXPECT_EQ(outcome.kept_seen_again[0].first, 0u);
  EXPECT_EQ(outcome.kept_seen_again[0].second, vr::identify(kept).value());
  EXPECT_TRUE(temporaries_in(dir / "disk").empty());
  const auto log = runner.log();
  ASSERT_EQ(log.size(), 3u);
  const auto header = fields(log[0]);
  EXPECT_EQ(header[1], "run");
  EXPECT_EQ(std::vector<std::string>(header.begin() + 2, header.end()),
            (std::vector<std::string>{"keep=first", "act=hardlink", "groups=1", "files=2", "bytes=22"}));
  const auto first = fields(log[1]);
  ASSERT_GE(first.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.begin() + 6),
            (std::vector<std::string>{"hardlink", copy1, "11", kept, "mode=0640"}));
  EXPECT_EQ(first[6].rfind("uid=", 0), 0u);
  EXPECT_EQ(first[9].rfind("mtime=", 0), 0u);
}

TEST(CleanupRun, AHardLinkAcrossFileSystemsIsSkipped) {
  TempDir dir;
  const std::string one = dir.mkdir("one"), two = dir.mkdir("two");
  vr::test::SmallDisk first(one, "1m"), second(two, "1m");
  if (!first.reason().empty() || !second.reason().empty()) GTEST_SKIP() << first.reason();
  const std::string kept = dir.write("one/a.txt", "same\n");
  const std::string copy = dir.write("two/a.txt", "same\n");
  const ino_t copy_inode = inode_of(copy);
  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state_of({kept, copy}, "00"), Disposal::HardLink);
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(outcome.skipped_for(Reason::other_file_system), 1u);
  EXPECT_EQ(inode_of(copy), copy_inode);
  EXPECT_EQ(fields(runner.log().back()).back(), "reason=other-file-system");
}

TEST(CleanupRun, ClonesOnABtrfsImage) {
  TempDir dir;
  const std::string folder = dir.mkdir("btrfs");
  vr::test::BtrfsImage image(dir / "btrfs.img", folder);
  if (!image.reason().empty()) GTEST_SKIP() << image.reason();
  const std::string bytes(256 * 1024, 'c');
  const std::string kept = dir.write("btrfs/a/video.mp4", bytes);
  const std::string copy = dir.write("btrfs/b/video.mp4", bytes);
  const std::string edited = dir.write("btrfs/c/video.mp4", bytes);
  ASSERT_EQ(::chmod(copy.c_str(), 0640), 0);
  const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
  // A list from another run whose third file was edited since: compared, and left alone.
  const auto state = state_of({kept, copy, edited}, "000", Equality::from_file);
  dir.write("btrfs/c/video.mp4", std::string(bytes.size(), 'e'));

  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state, Disposal::Clone);
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.skipped_for(Reason::changed), 1u);
  EXPECT_EQ(outcome.bytes, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(read_file(copy), bytes);
  EXPECT_EQ(read_file(edited), std::string(bytes.size(), 'e'));
  EXPECT_NE(inode_of(copy), inode_of(kept)) << "a clone is a file of its own";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the clone keeps the copy's mode";
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000) << "and its time";
  EXPECT_TRUE(temporaries_in(folder).empty());
}

TEST(CleanupRun, ACloneWhereBlocksCannotBeSharedIsSkippedWithItsReason) {
  TempDir dir;
  const std::string disk = dir.mkdir("disk");
  vr::test::SmallDisk tmpfs(disk, "1m");
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string kept = dir.write("disk/a.txt", "same\n");
  const std::string copy = dir.write("disk/b.txt", "same\n");
  const ino_t copy_inode = inode_of(copy);
  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state_of({kept, copy}, "00"), Disposal::Clone);
  EXPECT_EQ(outcome.skipped_for(Reason::no_block_sharing), 1u);
  EXPECT_EQ(outcome.bytes, 0);
  EXPECT_EQ(inode_of(copy), copy_inode);
  EXPECT_EQ(read_file(copy), "same\n");
  EXPECT_TRUE(temporaries_in(disk).empty());
}

// Files that changed, vanished, lie behind a link or are write-protected since the search are
// skipped, and those of a protected folder left, each counted and logged with its reason; the
// others of the run go on.
TEST(CleanupRun, SkippedFilesAreCountedAndLoggedByReason) {
  TempDir dir;
  const std::string kept = dir.write("tree/a/x.txt", "same\n");
  // A pair of other bytes, both in a protected folder.
  const std::string guarded_kept = dir.write("tree/safe/y.txt", "other bytes\n");
  const std::string guarded = dir.write("tree/safe/z.txt", "other bytes\n");
  const std::string changed = dir.write("tree/b/x.txt", "same\n");
  const std::string vanished = dir.write("tree/c/x.txt", "same\n");
  const std::string linked = dir.write("tree/d/x.txt", "same\n");
  const std::string protect = dir.write("tree/f/x.txt", "same\n");
  ASSERT_EQ(::chmod(protect.c_str(), 0444), 0);
  const std::string fine = dir.write("tree/e/x.txt", "same\n");
  const auto state =
      state_of({kept, changed, vanished, linked, protect, fine, guarded_kept, guarded}, "00000011");
  dir.write("tree/b/x.txt", "other\n");
  std::filesystem::remove(vanished);
  std::filesystem::rename(dir / "tree/d", dir / "tree/d2");
  std::filesystem::create_directory_symlink(dir / "tree/d2", dir / "tree/d");

  Runner runner(dir);
  runner.protected_folders = {dir / "tree/safe"};
  const CleanupOutcome outcome = runner.run(state, Disposal::Delete);
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.skipped(), 5u);
  for (const Reason reason :
       {Reason::changed, Reason::gone, Reason::linked_folder, Reason::read_only, Reason::protected_folder}) {
    EXPECT_EQ(outcome.skipped_for(reason), 1u) << reason_info(reason).keyword;
  }
  EXPECT_EQ(outcome.rows_done, std::vector<std::size_t>{5});
  EXPECT_TRUE(gone(fine));
  EXPECT_EQ(read_file(changed), "other\n");
  EXPECT_EQ(read_file(dir / "tree/d2/x.txt"), "same\n");
  EXPECT_EQ(read_file(protect), "same\n");
  EXPECT_EQ(read_file(kept), "same\n");
  EXPECT_EQ(read_file(guarded), "other bytes\n");
  std::vector<std::string> ends;
  for (const auto& line : runner.log()) ends.push_back(fields(line)[1] + " " + fields(line).back());
  EXPECT_EQ(ends, (std::vector<std::string>{"run bytes=25", "skip reason=protected", "skip reason=changed",
                                            "skip reason=gone", "skip reason=linked-folder",
                                            "skip reason=read-only", "delete " + kept}));
  // The protected file's line names it and the file the rule would have kept for it.
  const auto line = fields(runner.log()[1]);
  EXPECT_EQ(std::vector<std::string>(line.begin() + 2, line.end()),
            (std::vector<std::string>{guarded, "12", guarded_kept, "reason=protected"}));
}

// The kept file is checked before every act: once it changed or vanished, no other file of its
// group goes, so the group never loses its last unchanged copy.
TEST(CleanupRun, TheLastCopyOfASetIsNeverRemoved) {
  TempDir dir;
  const std::string kept = dir.write("tree/a/x.txt", "same\n");
  const std::string copy1 = dir.write("tree/b/x.txt", "same\n");
  const std::string copy2 = dir.write("tree/c/x.txt", "same\n");
  const std::string other_kept = dir.write("tree/a/y.txt", "yy\n");
  const std::string other_copy = dir.write("tree/b/y.txt", "yy\n");
  const auto state = state_of({kept, copy1, copy2, other_kept, other_copy}, "00011");
  std::filesystem::remove(kept);
  dir.write("tree/a/y.txt", "changed\n");

  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state, Disposal::Delete);
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(outcome.skipped_for(Reason::kept_changed), 3u);
  for (const auto& path : {copy1, copy2, other_copy}) EXPECT_FALSE(gone(path)) << path;
  for (std::size_t i = 1; i < runner.log().size(); ++i)
    EXPECT_EQ(fields(runner.log()[i]).back(), "reason=kept-changed") << runner.log()[i];
}

// Between the checks and the act, the copy's folder is swapped for a link to a folder outside the
// tree that holds a unique file of the same name: every act works on the folder it checked.
TEST(CleanupRun, AFolderSwappedForALinkBetweenTheCheckAndTheActIsNotFollowed) {
  for (const Disposal act : kActs) {
    SCOPED_TRACE(disposal_name(act));
    TempDir dir;
    // The tree and the folder outside it on one file system, so that a clone could reach it.
    const ActPlace place(dir, act, "fs");
    if (!place.reason.empty()) {
      std::cerr << "not tried: " << place.reason << "\n";
      continue;
    }
    const std::string root = act == Disposal::Clone ? "fs/" : "";
    const std::string kept = dir.write(root + "tree/a/f.txt", "equal bytes");
    const std::string copy = dir.write(root + "tree/b/f.txt", "equal bytes");
    const std::string outside = dir.write(root + "outside/f.txt", "unique, outside the tree");
    const ino_t outside_inode = inode_of(outside);
    Runner runner(dir);
    runner.hooks.before_act = [&](const CleanupStep&) {
      std::filesystem::rename(dir / (root + "tree/b"), dir / (root + "tree/b-real"));
      std::filesystem::create_directory_symlink(dir / (root + "outside"), dir / (root + "tree/b"));
    };
    const auto outcome = runner.run(state_of({kept, copy}, "00"), act);
    EXPECT_EQ(outcome.done, 1u);
    EXPECT_EQ(read_file(outside), "unique, outside the tree");
    EXPECT_EQ(inode_of(outside), outside_inode);
    // The act was done on the copy in the folder it checked, now under its other name.
    const std::string moved = dir / (root + "tree/b-real/f.txt");
    if (act == Disposal::HardLink) {
      EXPECT_EQ(inode_of(moved), inode_of(kept));
    } else if (act == Disposal::Clone) {
      EXPECT_EQ(read_file(moved), "equal bytes");
    } else {
      EXPECT_TRUE(gone(moved));
    }
    const bool trashed_outside = std::filesystem::exists(dir / "data/Trash/files") &&
                                 read_file(dir / "data/Trash/files/f.txt") == "unique, outside the tree";
    EXPECT_FALSE(trashed_outside);
    EXPECT_EQ(read_file(kept), "equal bytes");
  }
}

// A stop lands between two files: those before it are done, the rest untouched.
TEST(CleanupRun, AStopHalfWayLeavesEveryFileUntouchedOrDone) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(dir.write("tree/" + std::to_string(i) + ".txt", "same\n"));
  const auto state = state_of(paths, "0000000000");
  std::vector<std::string> actions;
  Runner runner(dir);
  const CleanupOutcome outcome = runner.run(state, Disposal::Delete, StoppingProgress(4, &actions));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(actions, (std::vector<std::string>{"  1 / 9", "  2 / 9", "  3 / 9", "  4 / 9"}))
      << "the count moves";
  EXPECT_EQ(outcome.done, 4u);
  EXPECT_EQ(outcome.rows_done, (std::vector<std::size_t>{1, 2, 3, 4}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gone(paths[i]), i >= 1 && i <= 4) << i;
  EXPECT_EQ(runner.log().size(), 1u + 4u);

  // To the trash: the .trashinfo files written ahead for the steps not reached go with the stop.
  TempDir trash_dir;
  std::vector<std::string> more;
  for (int i = 0; i < 10; ++i)
    more.push_back(trash_dir.write("tree/" + std::to_string(i) + ".txt", "same\n"));
  Runner trashing(trash_dir);
  EXPECT_EQ(trashing.run(state_of(more, "0000000000"), Disposal::Trash, StoppingProgress(4)).done, 4u);
  std::vector<std::string> infos, files;
  for (const auto& e : std::filesystem::directory_iterator(trash_dir / "data/Trash/info")) {
    const std::string name = e.path().filename();
    infos.push_back(name.substr(0, name.size() - std::string(".trashinfo").size()));
  }
  for (const auto& e : std::filesystem::directory_iterator(trash_dir / "data/Trash/files")) {
    files.push_back(e.path().filename());
  }
  std::sort(infos.begin(), infos.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(infos, files);
  EXPECT_EQ(files.size(), 4u);
}

// No trash takes the files: the question comes once; No keeps every such file, Yes deletes them
// and the log says they were deleted, not trashed.
TEST(CleanupRun, NoTrashAsksOnceAndTheLogSaysWhatWasDone) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    TempDir dir;
    // On a disk of their own, where no trash can be made: a file stands where the top folder's
    // trash would be, and the home trash is on another disk.
    vr::test::SmallDisk disk(dir.mkdir("tree"), "1m");
    if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
    dir.write("tree/.Trash-" + std::to_string(::getuid()), "not a folder");
    const std::string kept = dir.write("tree/a.txt", "same\n");
    const std::string copy1 = dir.write("tree/b.txt", "same\n");
    const std::string copy2 = dir.write("tree/c.txt", "same\n");
    const auto state = state_of({kept, copy1, copy2}, "000");
    int asked = 0;
    Runner runner(dir);
    runner.hooks.delete_instead = [&](const std::string&) {
      ++asked;
      return yes;
    };
    const auto outcome = runner.run(state, Disposal::Trash);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.done, yes ? 2u : 0u);
    EXPECT_EQ(outcome.skipped_for(Reason::no_trash), yes ? 0u : 2u);
    EXPECT_EQ(gone(copy1), yes);
    EXPECT_EQ(gone(copy2), yes);
    EXPECT_FALSE(gone(kept));
    const auto log = runner.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(fields(log[1])[1], yes ? "delete" : "skip");
    EXPECT_EQ(fields(log[2])[1], yes ? "delete" : "skip");
  }
}

// Trashed files go to the home trash and the log names where each went, for an undo.
TEST(CleanupRun, TheLogNamesWhereInTheTrashEachFileWent) {
  TempDir dir;
  const std::string kept = dir.write("tree/a/f.txt", "same\n");
  const std::string copy = dir.write("tree/b/f.txt", "same\n");
  Runner runner(dir);
  const auto outcome = runner.run(state_of({kept, copy}, "00"), Disposal::Trash);
  ASSERT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.bytes_by[0], 5);
  const auto line = fields(runner.log().back());
  ASSERT_EQ(line.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(line.begin() + 1, line.begin() + 5),
            (std::vector<std::string>{"trash", copy, "5", kept}));
  EXPECT_EQ(line[5], "trash=" + dir / "data/Trash/files/f.txt");
  EXPECT_EQ(line[6], "info=" + dir / "data/Trash/info/f.txt.trashinfo");
  EXPECT_EQ(read_file(dir / "data/Trash/files/f.txt"), "same\n");
}

// While another run holds the work folder, this one waits, yielding; a stop while it waits ends
// it with nothing done.
TEST(CleanupRun, AnotherRunOnTheWorkFolderIsWaitedFor) {
  TempDir dir;
  const std::string kept = dir.write("tree/a.txt", "same\n");
  const std::string copy = dir.write("tree/b.txt", "same\n");
  const vr::Fd held = vr::open_folder(dir.mkdir("work"));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  std::vector<std::string> actions;
  Runner runner(dir);
  runner.hooks.waiting_text = "waiting";
  const auto outcome =
      runner.run(state_of({kept, copy}, "00"), Disposal::Delete, StoppingProgress(3, &actions));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(actions, std::vector<std::string>{"waiting"});
  EXPECT_FALSE(gone(copy));
  ::flock(held.get(), LOCK_UN);
  EXPECT_EQ(runner.run(state_of({kept, copy}, "00"), Disposal::Delete).done, 1u);
}

// With the work folder free the waiting text gives way to the cleanup's own before the first act,
// so a question asked there (the trash refusing a file) is not shown under "waiting" (seen under
// Xvfb: "Waiting for the cleanup of another instance to end" under the delete-for-good question).
TEST(CleanupRun, TheWaitingTextGoesOnceTheWorkFolderIsTaken) {
  TempDir dir;
  const std::string kept = dir.write("tree/a.txt", "same\n");
  const std::string copy = dir.write("tree/b.txt", "same\n");
  std::vector<std::string> actions;
  Runner runner(dir);
  runner.hooks.waiting_text = "waiting";
  runner.hooks.action_text = "cleaning";
  std::string seen_at_act;
  runner.hooks.before_act = [&](const auto&) { seen_at_act = actions.empty() ? "" : actions.back(); };
  const auto outcome =
      runner.run(state_of({kept, copy}, "00"), Disposal::Delete, StoppingProgress(100, &actions));
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(seen_at_act, "cleaning");
  EXPECT_EQ(actions, (std::vector<std::string>{"waiting", "cleaning", "cleaning  1 / 1"}));
}

TEST(CleanupRun, LogFieldsEscapeWhatWouldSplitALine) {
  EXPECT_EQ(log_field("/a b/ё\xff.txt"), "/a b/ё\xff.txt");
  EXPECT_EQ(log_field("/a\tb\nc\rd\\e"), "/a\\tb\\nc\\rd\\\\e");
}

// ---- Undo of the last run ----------------------------------------------------------------

// Files moved to the trash go back from it with their inode and bytes, each only where its place
// is free; their .trashinfo goes. The undo is written to the log and not offered again.
TEST(CleanupUndo, TrashedFilesComeBackWhereTheirPlaceIsFree) {
  TempDir dir;
  const std::string a1 = dir.write("tree/a/one.txt", "one\n"), b1 = dir.write("tree/b/one.txt", "one\n");
  const std::string a2 = dir.write("tree/a/two.txt", "two\n"), b2 = dir.write("tree/b/two\ttab.txt", "two\n");
  const std::string a3 = dir.write("tree/a/three.txt", "three\n"),
                    b3 = dir.write("tree/b/sub/three.txt", "three\n");
  const ino_t b1_inode = inode_of(b1), b2_inode = inode_of(b2);
  Runner runner(dir);
  ASSERT_EQ(runner.run(state_of({a1, b1, a2, b2, a3, b3}, "001100"), Disposal::Trash).done, 3u);
  ASSERT_TRUE(gone(b1) && gone(b2) && gone(b3));
  const auto last = last_cleanup(dir / "work/Cleanup.txt");
  ASSERT_TRUE(last);
  ASSERT_EQ(last->steps.size(), 3u);
  EXPECT_EQ(last->steps[1].path, b2);  // the tab escaped in the log comes back
  EXPECT_EQ(last->steps[1].kept, a2);
  const std::string info_of_b1 = last->steps[0].trash_info;
  ASSERT_FALSE(gone(info_of_b1));
  dir.write("tree/b/sub/three.txt", "a new file at the place");

  vr::NullProgress quiet;
  const UndoOutcome undone = undo_cleanup(*last, dir / "work/Cleanup.txt", dir / "work", nullptr, quiet);
  EXPECT_EQ(undone.restored, (std::vector<std::string>{b1, b2}));
  ASSERT_EQ(undone.unrestored.size(), 1u);
  EXPECT_EQ(undone.unrestored[0], std::make_pair(b3, UndoReason::taken));
  EXPECT_EQ(read_file(b1), "one\n");
  EXPECT_EQ(inode_of(b1), b1_inode);
  EXPECT_EQ(inode_of(b2), b2_inode);
  EXPECT_TRUE(gone(info_of_b1));
  EXPECT_EQ(read_file(b3), "a new file at the place");
  EXPECT_FALSE(gone(last->steps[2].trash_file)) << "what could not go back stays in the trash";
  EXPECT_FALSE(last_cleanup(dir / "work/Cleanup.txt")) << "an undo of an undo is not offered";
  const auto log = runner.log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(fields(log[log.size() - 4])[1], "undo");
  EXPECT_EQ(fields(log.back()),
            (std::vector<std::string>{fields(log.back())[0], "unrestored", b3, "reason=taken"}));
  // A second cleanup is what an undo takes back next.
  ASSERT_EQ(runner.run(state_of({a1, b1}, "00"), Disposal::Trash).done, 1u);
  const auto next = last_cleanup(dir / "work/Cleanup.txt");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->steps.size(), 1u);
}

// The folders a folder cleanup removed once it had emptied them are made again for the files that
// go back; a folder that became a link meanwhile is not followed.
TEST(CleanupUndo, TrashedFilesComeBackIntoTheFoldersTheCleanupRemoved) {
  TempDir dir, elsewhere;
  const std::string a = dir.write("tree/Photos/2024/a.jpg", "a\n"),
                    b = dir.write("tree/Photos/2024/b.jpg", "b\n");
  const std::string copy_a = dir.write("tree/Backup/Photos/2024/a.jpg", "a\n");
  const std::string copy_b = dir.write("tree/Linked/b.jpg", "b\n");
  const ino_t inode = inode_of(copy_a);
  Runner runner(dir);
  ASSERT_EQ(runner.run(state_of({a, copy_a, b, copy_b}, "0011"), Disposal::Trash).done, 2u);
  ASSERT_EQ(::rmdir((dir / "tree/Backup/Photos/2024").c_str()), 0);
  ASSERT_EQ(::rmdir((dir / "tree/Backup/Photos").c_str()), 0);
  ASSERT_EQ(::rmdir((dir / "tree/Linked").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (dir / "tree/Linked").c_str()), 0);
  const auto last = last_cleanup(dir / "work/Cleanup.txt");
  ASSERT_TRUE(last);
  vr::NullProgress quiet;
  const UndoOutcome undone = undo_cleanup(*last, dir / "work/Cleanup.txt", dir / "work", nullptr, quiet);
  EXPECT_EQ(undone.restored, std::vector<std::string>{copy_a});
  EXPECT_EQ(read_file(copy_a), "a\n");
  EXPECT_EQ(inode_of(copy_a), inode);
  ASSERT_EQ(undone.unrestored.size(), 1u);
  EXPECT_EQ(undone.unrestored[0], std::make_pair(copy_b, UndoReason::linked));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// Copies replaced by hard links or clones become files of their own again, with their bytes and
// the mode and times they had; a link that is no longer the kept file's is left.
TEST(CleanupUndo, LinksAndClonesBecomeFilesOfTheirOwnWithTheirModeAndTimes) {
  for (const Disposal act : {Disposal::HardLink, Disposal::Clone}) {
    SCOPED_TRACE(std::string(disposal_name(act)));
    TempDir dir;
    const ActPlace place(dir, act);
    if (!place.reason.empty()) {
      std::cerr << "not tried: " << place.reason << "\n";
      continue;
    }
    const std::string kept = dir.write("tree/a/f.bin", std::string(70000, 'x'));
    const std::string copy = dir.write("tree/b/f.bin", std::string(70000, 'x'));
    const std::string kept2 = dir.write("tree/a/g.bin", "gee");
    const std::string copy2 = dir.write("tree/b/g.bin", "gee");
    ASSERT_EQ(::chmod(copy.c_str(), 0640), 0);
    const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    Runner runner(dir);
    ASSERT_EQ(runner.run(state_of({kept, copy, kept2, copy2}, "0011"), act).done, 2u);
    if (act == Disposal::HardLink) {
      ASSERT_EQ(inode_of(kept), inode_of(copy));
    }
    // copy2 is replaced by another file before the undo: it stays as the user left it.
    std::filesystem::remove(copy2);
    dir.write("tree/b/g.bin", "new");
    const auto last = last_cleanup(dir / "work/Cleanup.txt");
    ASSERT_TRUE(last);
    ASSERT_EQ(last->steps.size(), 2u);

    vr::NullProgress quiet;
    vr::Journal journal(dir / "work/journal");
    const UndoOutcome undone = undo_cleanup(*last, dir / "work/Cleanup.txt", dir / "work", &journal, quiet);
    EXPECT_EQ(undone.restored, std::vector<std::string>{copy});
    ASSERT_EQ(undone.unrestored.size(), 1u);
    EXPECT_EQ(undone.unrestored[0], std::make_pair(copy2, UndoReason::changed));
    struct stat k {
    }, c{};
    ASSERT_EQ(::stat(kept.c_str(), &k), 0);
    ASSERT_EQ(::stat(copy.c_str(), &c), 0);
    EXPECT_NE(k.st_ino, c.st_ino);
    EXPECT_EQ(k.st_nlink, 1u);
    EXPECT_EQ(c.st_nlink, 1u);
    EXPECT_EQ(read_file(copy), std::string(70000, 'x'));
    EXPECT_EQ(c.st_mode & 07777, 0640u);
    EXPECT_EQ(c.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(c.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_EQ(c.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(read_file(copy2), "new");
    EXPECT_TRUE(temporaries_in(dir / "tree").empty());
  }
}

// A run that only deleted for good has nothing to take back, nor has no log; a later cleanup
// replaces what an undo would take back.
TEST(CleanupUndo, DeletesCannotBeTakenBackAndTheLastRunCounts) {
  TempDir dir;
  EXPECT_FALSE(last_cleanup(dir / "work/Cleanup.txt"));
  const std::string a = dir.write("tree/a/f.txt", "same"), b = dir.write("tree/b/f.txt", "same");
  Runner runner(dir);
  ASSERT_EQ(runner.run(state_of({a, b}, "00"), Disposal::Delete).done, 1u);
  EXPECT_FALSE(last_cleanup(dir / "work/Cleanup.txt"));
  const std::string c = dir.write("tree/c/f.txt", "same"), d = dir.write("tree/d/f.txt", "same");
  const std::string e = dir.write("tree/e/f.txt", "other"), f = dir.write("tree/f/f.txt", "other");
  ASSERT_EQ(runner.run(state_of({c, d, e, f}, "0011"), Disposal::Trash).done, 2u);
  const auto last = last_cleanup(dir / "work/Cleanup.txt");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->steps.size(), 2u);
  EXPECT_EQ(last->steps[0].path, d);
  const std::string g = dir.write("tree/g/f.txt", "more"), h = dir.write("tree/h/f.txt", "more");
  ASSERT_EQ(runner.run(state_of({g, h}, "00"), Disposal::Delete).done, 1u);
  EXPECT_FALSE(last_cleanup(dir / "work/Cleanup.txt")) << "the trash run is no longer the last";
}
