/*
 * Exercises reaching, opening and identifying files by path where a link on the way must be
 * refused and not followed. The tests work on real trees: they build one, take an identity or let
 * HeldFolders meet its folders, change what stands at a name, and then expect a fault together
 * with the path where it arose. An identity has to be taken before the change, since it is what
 * open_unchanged and check_unchanged compare with. With HeldFolders, next_turn comes between a
 * change on disk and the next reach.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/safe_path.h"
#include "temp_dir.h"

using vr::PathFault;
using vr::test::read_file;

namespace {

// Uses lstat, so a link at the end of the path would give its own identity and not its target's.
// Links earlier in the path are still followed, so callers take the identity before they put one
// there.
vr::FileIdentity identity_at(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return vr::identity_of(st);
}

// Sets or clears the immutable attribute (chattr +i); false where the file system has none.
bool set_immutable(const std::string& path, bool on) {
  // Reading is enough to change attributes, and it has to be: an immutable file cannot be opened
  // for writing, so clearing the attribute would fail otherwise.
  vr::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  int flags = 0;
  if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  // FS_IOC_SETFLAGS writes the whole set of flags, so the ones just read go back with a single bit
  // changed.
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

}  // namespace

TEST(SafePath, PlainAbsolutePaths) {
  // Dots matter only when they are a whole component: "..b", "c.." and ".hidden" are ordinary
  // names.
  for (const char* good : {"/a", "/a/b.txt", "/a/..b/c..", "/a/.hidden"}) {
    EXPECT_TRUE(vr::plain_absolute_path(good)) << good;
  }
  for (const char* bad : {"", "/", "a/b", "./a", "/a/../b", "/a/./b", "/a//b", "/a/", "/..", "/a/.."}) {
    EXPECT_FALSE(vr::plain_absolute_path(bad)) << bad;
  }
  // The length of 5 keeps the null byte and the "/b" after it. Without it the string would end at
  // "/a", which is a good path.
  EXPECT_FALSE(vr::plain_absolute_path(std::string("/a\0/b", 5)));
}

// What reaching and opening a path meets on the way, one row per kind of path.
TEST(SafePath, OpenTellsWhatStoodOnTheWay) {
  vr::test::TempDir dir;
  const std::string file = dir.write("t/a/f.txt", "inside");
  dir.write("out/f.txt", "outside");
  // The target is read from the folder that holds the link, so t/b leads to the real out/f.txt. A
  // reach that followed it would succeed and read "outside".
  ASSERT_EQ(::symlink("../out", (dir / "t/b").c_str()), 0);
  ASSERT_EQ(::symlink("a/f.txt", (dir / "t/link.txt").c_str()), 0);
  // A blocking open of a fifo for reading waits for a writer, and none comes here, so the refusal
  // must not depend on such an open.
  ASSERT_EQ(::mkfifo((dir / "t/fifo").c_str(), 0600), 0);
  dir.mkdir("t/folder");
  // For a reach that fails, at is the path up to the component that stopped it: t/gone for
  // t/gone/f.txt. For a bad path it is the whole path as given. Rows that open leave fault and at
  // unused.
  struct Case {
    std::string path;
    bool opens;
    PathFault fault;
    std::string at;
  };
  // The spelling is judged before the disk: t/a/../b/f.txt is a bad path, although the link t/b
  // stands on its way. A file where a folder is needed counts as missing, at that file.
  const std::vector<Case> cases = {
      {file, true, {}, {}},
      {dir / "t/b/f.txt", false, PathFault::link, dir / "t/b"},
      {dir / "t/link.txt", false, PathFault::link, dir / "t/link.txt"},
      {dir / "t/a/../b/f.txt", false, PathFault::bad_path, dir / "t/a/../b/f.txt"},
      {"t/a/f.txt", false, PathFault::bad_path, "t/a/f.txt"},
      {dir / "t/gone/f.txt", false, PathFault::missing, dir / "t/gone"},
      {dir / "t/a/gone.txt", false, PathFault::missing, dir / "t/a/gone.txt"},
      {dir / "t/a/f.txt/x", false, PathFault::missing, dir / "t/a/f.txt"},
      {dir / "t/fifo", false, PathFault::not_a_file, dir / "t/fifo"},
      {dir / "t/folder", false, PathFault::not_a_file, dir / "t/folder"},
  };
  // Held folders give what a reach from "/" gives, when first met and when held already.
  vr::HeldFolders held;
  // One HeldFolders serves the second and third pass, so the third meets whatever the second left
  // in it. The label both picks the call and names the pass in a failure message.
  for (const auto& [c, how] : {std::pair{cases, "reached"}, {cases, "held, first"}, {cases, "held again"}}) {
    for (const Case& one : c) {
      SCOPED_TRACE(one.path + " " + how);
      held.next_turn();
      const auto opened =
          std::string(how) == "reached" ? vr::open_reached(one.path) : held.open_reached(one.path);
      // An ASSERT, because the branches below take value() or error() according to the outcome
      // expected here.
      ASSERT_EQ(opened.ok(), one.opens);
      if (one.opens) {
        EXPECT_EQ(vr::read_all(opened.value().file.get()).value(), "inside");
        EXPECT_EQ(opened.value().place.name, "f.txt");
      } else {
        EXPECT_EQ(opened.error().fault, one.fault);
        EXPECT_EQ(opened.error().at, one.at);
      }
    }
  }
  // identify has to fail on the same paths and with the same faults as open_reached, and to agree
  // with lstat on the file that opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto opened = vr::open_reached(c.path);
    ASSERT_EQ(opened.ok(), c.opens);
    const auto identity = vr::identify(c.path);
    ASSERT_EQ(identity.ok(), c.opens);
    if (c.opens) {
      EXPECT_EQ(vr::read_all(opened.value().file.get()).value(), "inside");
      EXPECT_EQ(identity.value(), identity_at(c.path));
      continue;
    }
    EXPECT_EQ(opened.error().fault, c.fault);
    EXPECT_EQ(opened.error().at, c.at);
    EXPECT_EQ(identity.error().fault, c.fault);
  }
}

TEST(SafePath, AFolderSwappedForALinkAfterItWasSeenIsNotFollowed) {
  vr::test::TempDir dir;
  const std::string b = dir.write("t/b/f.txt", "copy");
  const std::string out = dir.write("out/f.txt", "other");
  // Taken while t/b is still the real folder; after the swap, lstat on the same path would go
  // through the link and describe out/f.txt.
  const vr::FileIdentity seen = identity_at(b);
  std::filesystem::rename(dir / "t/b", dir / "t/b.real");
  ASSERT_EQ(::symlink("../out", (dir / "t/b").c_str()), 0);

  const auto opened = vr::open_unchanged(b, seen);
  ASSERT_FALSE(opened);
  // The fault is link and not changed: the folder on the way is refused before the file behind it
  // is compared.
  EXPECT_EQ(opened.error().fault, PathFault::link);
  EXPECT_EQ(opened.error().at, dir / "t/b");
  EXPECT_EQ(vr::check_unchanged(b, seen).error().fault, PathFault::link);
  EXPECT_EQ(read_file(out), "other");
}

// A folder held for a run is checked again at the next step: a link put in its place is refused,
// another folder put at its name is the one reached, and one that went is missing.
TEST(SafePath, HeldFoldersAreCheckedAgainAtEachStep) {
  vr::test::TempDir dir;
  const std::string path = dir.write("t/b/f.txt", "copy");
  dir.write("out/f.txt", "other");
  vr::HeldFolders held;
  // This reach comes before any swap, so that the next ones start from folders already met.
  ASSERT_EQ(vr::read_all(held.open_reached(path).value().file.get()).value(), "copy");

  std::filesystem::rename(dir / "t/b", dir / "t/b.real");
  ASSERT_EQ(::symlink("../out", (dir / "t/b").c_str()), 0);
  held.next_turn();
  const auto through_link = held.open_reached(path);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().fault, PathFault::link);
  EXPECT_EQ(through_link.error().at, dir / "t/b");

  // remove deletes the link itself and leaves out/ alone, which frees the name for the real folder
  // that dir.write makes.
  std::filesystem::remove(dir / "t/b");
  dir.write("t/b/f.txt", "new");
  held.next_turn();
  EXPECT_EQ(vr::read_all(held.open_reached(path).value().file.get()).value(), "new");

  // The parent of the held folders swapped for a link: refused at the parent.
  std::filesystem::rename(dir / "t", dir / "t.real");
  // This link leads to the very folder that was renamed, so the right file lies behind it; it is
  // refused all the same.
  ASSERT_EQ(::symlink("t.real", (dir / "t").c_str()), 0);
  held.next_turn();
  EXPECT_EQ(held.open_reached(path).error().fault, PathFault::link);
  EXPECT_EQ(held.open_reached(path).error().at, dir / "t");

  std::filesystem::remove(dir / "t");
  held.next_turn();
  EXPECT_EQ(held.open_reached(path).error().fault, PathFault::missing);
  EXPECT_EQ(vr::read_file(dir / "out/f.txt"), "other");
}

// More folders than the limit: the held ones are let go, every path still reached.
TEST(SafePath, HeldFoldersPastTheirLimit) {
  vr::test::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i)
    paths.push_back(dir.write("t/d" + std::to_string(i) + "/f.txt", std::to_string(i)));
  vr::HeldFolders held(4);
  // The second round comes back to the early paths after many more folders than the limit of 4
  // have been met since.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 12; ++i) {
      held.next_turn();
      const auto opened = held.open_reached(paths[i]);
      ASSERT_TRUE(opened) << paths[i];
      EXPECT_EQ(vr::read_all(opened.value().file.get()).value(), std::to_string(i));
      EXPECT_LE(held.size(), 4U + 8U);  // the limit and the folders of one path
    }
  }
}

TEST(SafePath, AReplacedFileIsChanged) {
  vr::test::TempDir dir;
  const std::string path = dir.write("t/f.txt", "copy");
  const vr::FileIdentity seen = identity_at(path);
  // The untouched file passes first, so the faults below come from the replacement.
  ASSERT_TRUE(vr::check_unchanged(path, seen));

  // Replaced by a new file of the same name: another inode.
  std::filesystem::remove(path);
  dir.write("t/f.txt", "other");
  EXPECT_EQ(vr::open_unchanged(path, seen).error().fault, PathFault::changed);
  EXPECT_EQ(vr::check_unchanged(path, seen).error().fault, PathFault::changed);
}

TEST(SafePath, ChangedContentsOfTheSameFileAreChanged) {
  vr::test::TempDir dir;
  const std::string path = dir.write("f.txt", "copy");
  const vr::FileIdentity seen = identity_at(path);
  // Same length, new modification time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {seen.modified_ns / 1000000000 + 5, 0}};
  // Written before utimensat, since a write sets the modification time itself. The new time is
  // five whole seconds on: 7900000000 ns gives 7 + 5 = 12 s, a difference that even a coarse file
  // system clock keeps.
  dir.write("f.txt", "COPY");
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(vr::check_unchanged(path, seen).error().fault, PathFault::changed);
  dir.write("f.txt", "longer copy");
  EXPECT_EQ(vr::check_unchanged(path, seen).error().fault, PathFault::changed);
}

// Read-only by the file's mode or its attributes, for root as for anyone.
TEST(SafePath, WriteProtectedByModeOrAttribute) {
  vr::test::TempDir dir;
  const std::string plain = dir.write("plain.txt", "x");
  const std::string by_mode = dir.write("by_mode.txt", "x");
  ASSERT_EQ(::chmod(by_mode.c_str(), 0444), 0);
  EXPECT_FALSE(vr::write_protected(vr::open_reached(plain).value()));
  // Root can open a 0444 file for writing, so a trial open would not show this protection.
  EXPECT_TRUE(vr::write_protected(vr::open_reached(by_mode).value()));

  const std::string frozen = dir.write("frozen.txt", "x");
  // By now the checks of the mode have run; only the part on the attribute is skipped.
  if (!set_immutable(frozen, true))
    GTEST_SKIP() << "no immutable attribute here (needs root and ext4 or alike)";
  EXPECT_TRUE(vr::write_protected(vr::open_reached(frozen).value()));
  // The attribute must be cleared, as even root cannot delete an immutable file. The check above
  // is an EXPECT, so its failure does not keep the test from getting here.
  EXPECT_TRUE(set_immutable(frozen, false));
  EXPECT_FALSE(vr::write_protected(vr::open_reached(frozen).value()));
}

TEST(SafePath, ReachFolderRefusesALinkAtItsEnd) {
  vr::test::TempDir dir;
  dir.mkdir("real");
  ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
  EXPECT_TRUE(vr::reach_folder(dir / "real"));
  // The root is a folder to reach, although plain_absolute_path turns "/" down.
  EXPECT_TRUE(vr::reach_folder("/"));
  EXPECT_EQ(vr::reach_folder(dir / "link").error().fault, PathFault::link);
}
