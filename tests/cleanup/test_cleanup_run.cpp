// The cleanup run on real files: hard links on a tmpfs, clones on a btrfs image, files that
// changed, vanished or lie behind a link, a stop half-way, and the last copy of a set.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cleanup/cleanup_run.h"
#include "cleanup/row_groups.h"
#include "common/file_acts.h"
#include "common/lines.h"
#include "real_faults.h"
#include "results_lists.h"
#include "temp_dir.h"

using namespace vr::cleanup;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

// The results of a search: the paths with their marks, and what the search saw of each file.
vr::results::ResultsState state_of(const std::vector<std::string>& paths, const std::string& marks) {
  std::vector<std::optional<vr::FileIdentity>> seen;
  for (const auto& path : paths) {
    const auto identity = vr::identify(path);
    seen.push_back(identity ? std::optional(identity.value()) : std::nullopt);
  }
  return vr::test::results_of(paths, vr::test::marks_of(marks), seen);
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

CleanupChoice keep_first(Disposal act) {
  CleanupChoice choice;
  choice.act = act;
  return choice;
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool gone(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0;
}

// Names the run left behind in a folder: its temporary files.
std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".vr-", 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Stops after the given number of yields; keeps the action lines it was given.
class StoppingProgress : public vr::NullProgress {
 public:
  explicit StoppingProgress(int yields, std::vector<std::string>* actions = nullptr)
      : left_(yields), actions_(actions) {}
  bool yield() override { return left_-- <= 0; }
  void set_action(const std::string& text) override {
    if (actions_) actions_->push_back(text);
  }

 private:
  int left_;
  std::vector<std::string>* actions_;
};

CleanupOutcome run(const vr::results::ResultsState& state, Disposal act, const std::string& log,
                   vr::Progress&& progress = vr::NullProgress()) {
  CleanupHooks hooks;
  return run_cleanup(state, make_plan(groups_of(state), keep_first(act)), act, hooks, progress, log);
}

// A btrfs image mounted through a loop device on the folder, undone when it leaves scope.
class BtrfsImage {
 public:
  BtrfsImage(const std::string& image, const std::string& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      reason_ = "a loop device can be mounted only as root";
      return;
    }
    const std::string make =
        "truncate -s 128M '" + image + "' && mkfs.btrfs -q '" + image + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      reason_ = "cannot make a btrfs image (mkfs.btrfs from btrfs-progs missing?)";
      return;
    }
    if (std::system(("mount -o loop '" + image + "' '" + folder + "' 2>/dev/null").c_str()) != 0) {
      reason_ = "cannot mount a loop device here";
      return;
    }
    mounted_ = true;
  }
  ~BtrfsImage() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  const std::string& reason() const { return reason_; }

 private:
  std::string folder_, reason_;
  bool mounted_ = false;
};

}  // namespace

TEST(CleanupRun, HardLinksOnATmpfsKeepEveryPath) {
  TempDir dir;
  const std::string disk = dir.mkdir("disk");
  vr::test::SmallDisk tmpfs(disk, "4m");
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string kept = dir.write("disk/a/photo.jpg", "same bytes\n");
  const std::string copy1 = dir.write("disk/b/photo.jpg", "same bytes\n");
  const std::string copy2 = dir.write("disk/c/photo (2).jpg", "same bytes\n");
  const auto state = state_of({kept, copy1, copy2}, "000");
  const std::string log = dir / "Cleanup.txt";

  const CleanupOutcome outcome = run(state, Disposal::HardLink, log);
  EXPECT_EQ(outcome.done, 2u);
  EXPECT_EQ(outcome.skipped, 0u);
  EXPECT_EQ(outcome.freed, 2 * 11);
  EXPECT_EQ(outcome.rows_done, (std::vector<std::size_t>{1, 2}));
  for (const auto& copy : {copy1, copy2}) {
    EXPECT_EQ(inode_of(copy), inode_of(kept)) << copy;
    EXPECT_EQ(read_file(copy), "same bytes\n");
  }
  EXPECT_TRUE(temporaries_in(dir / "disk/b").empty());
  const auto lines = vr::lines::read(log);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ(lines->front().substr(0, copy1.size() + 4), copy1 + "\t11\t");
  EXPECT_NE(lines->front().find("\thardlink\t" + kept), std::string::npos) << lines->front();
}

TEST(CleanupRun, AFailedRenameLeavesTheCopyWhole) {
  TempDir dir;
  const std::string disk = dir.mkdir("disk");
  vr::test::SmallDisk tmpfs(disk, "4m");
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string kept = dir.write("disk/a/notes.txt", "same\n");
  const std::string copy = dir.write("disk/b/notes.txt", "same\n");
  const ino_t copy_inode = inode_of(copy);
  // An immutable copy: the link is made beside it, the rename over it is refused.
  if (std::system(("chattr +i '" + copy + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i is not supported here";
  }
  auto opened_copy = vr::open_reached(copy);
  auto opened_kept = vr::open_reached(kept);
  ASSERT_TRUE(opened_copy && opened_kept);
  EXPECT_FALSE(vr::replace_by_link(opened_copy.value(), opened_kept.value(), nullptr));
  std::system(("chattr -i '" + copy + "'").c_str());
  EXPECT_EQ(inode_of(copy), copy_inode);
  EXPECT_EQ(read_file(copy), "same\n");
  EXPECT_TRUE(temporaries_in(dir / "disk/b").empty()) << "the temporary link is removed";
}

TEST(CleanupRun, AHardLinkAcrossFileSystemsIsSkipped) {
  TempDir dir;
  const std::string one = dir.mkdir("one"), two = dir.mkdir("two");
  vr::test::SmallDisk first(one, "1m"), second(two, "1m");
  if (!first.reason().empty() || !second.reason().empty()) GTEST_SKIP() << first.reason();
  const std::string kept = dir.write("one/a.txt", "same\n");
  const std::string copy = dir.write("two/a.txt", "same\n");
  const ino_t copy_inode = inode_of(copy);
  const CleanupOutcome outcome = run(state_of({kept, copy}, "00"), Disposal::HardLink, dir / "Cleanup.txt");
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(outcome.skipped, 1u);
  EXPECT_EQ(inode_of(copy), copy_inode);
  EXPECT_EQ(read_file(dir / "Cleanup.txt"), "") << "nothing done, nothing logged";
}

TEST(CleanupRun, ClonesOnABtrfsImage) {
  TempDir dir;
  const std::string folder = dir.mkdir("btrfs");
  BtrfsImage image(dir / "btrfs.img", folder);
  if (!image.reason().empty()) GTEST_SKIP() << image.reason();
  const std::string bytes(256 * 1024, 'c');
  const std::string kept = dir.write("btrfs/a/video.mp4", bytes);
  const std::string copy = dir.write("btrfs/b/video.mp4", bytes);
  ASSERT_EQ(::chmod(copy.c_str(), 0640), 0);
  const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
  const auto state = state_of({kept, copy}, "00");

  const CleanupOutcome outcome = run(state, Disposal::Clone, dir / "Cleanup.txt");
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.freed, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(read_file(copy), bytes);
  EXPECT_NE(inode_of(copy), inode_of(kept)) << "a clone is a file of its own";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the clone keeps the copy's mode";
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000) << "and its time";
  EXPECT_TRUE(temporaries_in(dir / "btrfs/b").empty());
}

TEST(CleanupRun, ACloneWhereBlocksCannotBeSharedIsSkipped) {
  TempDir dir;
  const std::string disk = dir.mkdir("disk");
  vr::test::SmallDisk tmpfs(disk, "1m");
  if (!tmpfs.reason().empty()) GTEST_SKIP() << tmpfs.reason();
  const std::string kept = dir.write("disk/a.txt", "same\n");
  const std::string copy = dir.write("disk/b.txt", "same\n");
  const ino_t copy_inode = inode_of(copy);
  const CleanupOutcome outcome = run(state_of({kept, copy}, "00"), Disposal::Clone, dir / "Cleanup.txt");
  EXPECT_EQ(outcome.skipped, 1u);
  EXPECT_EQ(inode_of(copy), copy_inode);
  EXPECT_EQ(read_file(copy), "same\n");
  EXPECT_TRUE(temporaries_in(disk).empty());
}

// A file that changed, vanished or lies behind a link since the search is skipped and counted;
// the others of the run go on.
TEST(CleanupRun, ChangedVanishedAndLinkedFilesAreSkipped) {
  TempDir dir;
  const std::string kept = dir.write("tree/a/x.txt", "same\n");
  const std::string changed = dir.write("tree/b/x.txt", "same\n");
  const std::string vanished = dir.write("tree/c/x.txt", "same\n");
  const std::string linked = dir.write("tree/d/x.txt", "same\n");
  const std::string fine = dir.write("tree/e/x.txt", "same\n");
  const auto state = state_of({kept, changed, vanished, linked, fine}, "00000");
  dir.write("tree/b/x.txt", "other\n");
  std::filesystem::remove(vanished);
  std::filesystem::rename(dir / "tree/d", dir / "tree/d2");
  std::filesystem::create_directory_symlink(dir / "tree/d2", dir / "tree/d");

  const CleanupOutcome outcome = run(state, Disposal::Delete, dir / "Cleanup.txt");
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.skipped, 3u);
  EXPECT_EQ(outcome.rows_done, std::vector<std::size_t>{4});
  EXPECT_TRUE(gone(fine));
  EXPECT_EQ(read_file(changed), "other\n");
  EXPECT_EQ(read_file(dir / "tree/d2/x.txt"), "same\n");
  EXPECT_EQ(read_file(kept), "same\n");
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

  const CleanupOutcome outcome = run(state, Disposal::Delete, dir / "Cleanup.txt");
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(outcome.skipped, 3u);
  for (const auto& path : {copy1, copy2, other_copy}) EXPECT_FALSE(gone(path)) << path;
}

// A stop lands between two files: those before it are done, the rest untouched.
TEST(CleanupRun, AStopHalfWayLeavesEveryFileUntouchedOrDone) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(dir.write("tree/" + std::to_string(i) + ".txt", "same\n"));
  const auto state = state_of(paths, "0000000000");
  std::vector<std::string> actions;
  const CleanupOutcome outcome =
      run(state, Disposal::Delete, dir / "Cleanup.txt", StoppingProgress(4, &actions));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(actions, (std::vector<std::string>{"  1 / 9", "  2 / 9", "  3 / 9", "  4 / 9"}))
      << "the count moves";
  EXPECT_EQ(outcome.done, 4u);
  EXPECT_EQ(outcome.rows_done, (std::vector<std::size_t>{1, 2, 3, 4}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gone(paths[i]), i >= 1 && i <= 4) << i;
  const auto lines = vr::lines::read(dir / "Cleanup.txt");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 4u);
}

// No trash takes the file: the question comes once, and No keeps every such file.
TEST(CleanupRun, NoTrashAsksOnceAndNoKeepsTheFiles) {
  for (const bool yes : {false, true}) {
    TempDir dir;
    const std::string kept = dir.write("tree/a.txt", "same\n");
    const std::string copy1 = dir.write("tree/b.txt", "same\n");
    const std::string copy2 = dir.write("tree/c.txt", "same\n");
    const auto state = state_of({kept, copy1, copy2}, "000");
    int asked = 0;
    CleanupHooks hooks;
    hooks.trash = [](const vr::OpenedFile&) { return false; };
    hooks.delete_instead = [&](const std::string&) {
      ++asked;
      return yes;
    };
    vr::NullProgress progress;
    const auto outcome = run_cleanup(state, make_plan(groups_of(state), keep_first(Disposal::Trash)),
                                     Disposal::Trash, hooks, progress, dir / "Cleanup.txt");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.done, yes ? 2u : 0u);
    EXPECT_EQ(gone(copy1), yes);
    EXPECT_EQ(gone(copy2), yes);
    EXPECT_FALSE(gone(kept));
  }
}
