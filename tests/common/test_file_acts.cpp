// The acts from a held folder: a name or a folder swapped between the check and the act, a file
// that changed at that instant, and what each act leaves in the journal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_acts.h"
#include "common/journal.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;
using vr::test::TempDir;

namespace {

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The acts that work on every file system (a clone needs btrfs or XFS: test_cleanup_run).
struct Act {
  const char* name;
  std::function<vr::ActResult(const vr::OpenedFile& copy, const vr::OpenedFile& kept, vr::Journal* journal)>
      run;
};
const Act kActs[] = {
    {"delete", [](const vr::OpenedFile& copy, const vr::OpenedFile&,
                  vr::Journal* journal) { return vr::remove_for_good(copy, journal); }},
    {"hard link", [](const vr::OpenedFile& copy, const vr::OpenedFile& kept,
                     vr::Journal* journal) { return vr::replace_by_link(copy, kept, journal); }},
};

struct Pair {
  std::string kept, copy;
  vr::OpenedFile opened_kept, opened_copy;
};

Pair opened_pair(TempDir& dir) {
  Pair p;
  p.kept = dir.write("tree/a/f.txt", "equal bytes");
  p.copy = dir.write("tree/b/f.txt", "equal bytes");
  p.opened_kept = std::move(vr::open_reached(p.kept).value());
  p.opened_copy = std::move(vr::open_reached(p.copy).value());
  return p;
}

}  // namespace

TEST(FileActs, EachActDoesItsWorkAndLeavesNoJournalEntryOpen) {
  for (const Act& act : kActs) {
    SCOPED_TRACE(act.name);
    TempDir dir;
    vr::Journal journal(dir / "Journal.txt");
    Pair p = opened_pair(dir);
    ASSERT_TRUE(act.run(p.opened_copy, p.opened_kept, &journal));
    if (std::string(act.name) == "delete") {
      EXPECT_FALSE(std::filesystem::exists(p.copy));
    } else {
      EXPECT_EQ(inode_of(p.copy), inode_of(p.kept));
    }
    EXPECT_EQ(read_file(p.kept), "equal bytes");
    EXPECT_LE(names_in(dir / "tree/b").size(), 1u) << "no temporary left";
    EXPECT_EQ(vr::settle_journal(journal.path()), 0u);
    EXPECT_EQ(read_file(journal.path()), "");
  }
}

// Another file took the copy's name after it was opened, before the act's last check or at the
// very instant between that check and the move: it is left alone, and so is the copy.
TEST(FileActs, AnotherFileAtTheNameIsLeftAlone) {
  for (const Act& act : kActs) {
    for (const bool at_the_instant : {false, true}) {
      SCOPED_TRACE(std::string(act.name) + (at_the_instant ? ", at the instant of the move" : ""));
      TempDir dir;
      Pair p = opened_pair(dir);
      const auto swap = [&] {
        ASSERT_EQ(::rename(p.copy.c_str(), (dir / "tree/b/moved.txt").c_str()), 0);
        dir.write("tree/b/f.txt", "a unique file");
      };
      if (at_the_instant) {
        vr::set_before_move(swap);
      } else {
        swap();
      }
      const auto result = act.run(p.opened_copy, p.opened_kept, nullptr);
      vr::set_before_move(nullptr);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().fault, vr::ActFault::changed);
      EXPECT_EQ(read_file(p.copy), "a unique file");
      EXPECT_EQ(read_file(dir / "tree/b/moved.txt"), "equal bytes");
      EXPECT_EQ(names_in(dir / "tree/b"), (std::vector<std::string>{"f.txt", "moved.txt"}));
    }
  }
}

// Between the check and the act the copy's folder was swapped for a link to a folder outside the
// tree that holds a unique file of the same name: the act works on the held folder, so the
// unique file is never touched.
TEST(FileActs, AFolderSwappedForALinkIsNotFollowed) {
  for (const Act& act : kActs) {
    SCOPED_TRACE(act.name);
    TempDir dir;
    Pair p = opened_pair(dir);
    const std::string outside = dir.write("outside/f.txt", "unique, outside the tree");
    std::filesystem::rename(dir / "tree/b", dir / "tree/b-real");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "tree/b");
    ASSERT_TRUE(act.run(p.opened_copy, p.opened_kept, nullptr));
    EXPECT_EQ(read_file(outside), "unique, outside the tree");
    EXPECT_EQ(names_in(dir / "outside"), std::vector<std::string>{"f.txt"});
    if (std::string(act.name) == "delete") {
      EXPECT_FALSE(std::filesystem::exists(dir / "tree/b-real/f.txt"));
    } else {
      EXPECT_EQ(inode_of(dir / "tree/b-real/f.txt"), inode_of(p.kept));
    }
  }
}

// A write to the copy, or to the kept file, after they were opened: nothing is done and the copy
// keeps its own bytes and inode.
TEST(FileActs, AFileThatChangedAfterItWasOpenedIsLeftAlone) {
  for (const Act& act : kActs) {
    for (const bool kept_changes : {false, true}) {
      if (kept_changes && std::string(act.name) == "delete") continue;
      SCOPED_TRACE(std::string(act.name) + (kept_changes ? ": the kept file" : ": the copy"));
      TempDir dir;
      Pair p = opened_pair(dir);
      const ino_t copy_inode = inode_of(p.copy);
      dir.write(kept_changes ? "tree/a/f.txt" : "tree/b/f.txt", "other bytes");
      const auto result = act.run(p.opened_copy, p.opened_kept, nullptr);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().fault, vr::ActFault::changed);
      EXPECT_EQ(inode_of(p.copy), copy_inode);
      EXPECT_EQ(read_file(p.copy), kept_changes ? "equal bytes" : "other bytes");
      EXPECT_EQ(names_in(dir / "tree/b"), std::vector<std::string>{"f.txt"});
    }
  }
}

TEST(FileActs, AHardLinkAcrossFileSystemsAndACloneWithoutBlockSharing) {
  TempDir dir;
  const std::string one = dir.mkdir("one"), two = dir.mkdir("two");
  vr::test::SmallDisk first(one, "1m"), second(two, "1m");
  if (!first.reason().empty() || !second.reason().empty()) GTEST_SKIP() << first.reason();
  const std::string kept = dir.write("one/a.txt", "same\n");
  const std::string across = dir.write("two/a.txt", "same\n");
  const std::string beside = dir.write("one/b.txt", "same\n");
  auto k = vr::open_reached(kept), a = vr::open_reached(across), b = vr::open_reached(beside);
  ASSERT_TRUE(k && a && b);
  EXPECT_EQ(vr::replace_by_link(a.value(), k.value(), nullptr).error().fault, vr::ActFault::other_device);
  // tmpfs shares no blocks.
  EXPECT_EQ(vr::try_clone(b.value(), k.value(), nullptr).error().fault, vr::ActFault::no_sharing);
  EXPECT_EQ(vr::replace_by_clone(b.value(), k.value(), nullptr).error().fault, vr::ActFault::no_sharing);
  EXPECT_EQ(names_in(one), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(read_file(across), "same\n");
}
