/*
 * Copies real files and checks both the result and what a failed copy leaves on disk. Two kinds of
 * failure are kept apart: a source that cannot be read gives false, while trouble at the
 * destination raises CopyError. In either case nothing partial may remain, and a file that stood
 * at the destination or behind a link there keeps its bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_copy.h"
#include "common/paths.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::copy_file;
using vr::test::read_file;

TEST(CopyFile, CopiesBytesAndIntoFolders) {
  vr::test::TempDir dir;
  std::string big(200000, '\0');
  // The factor 31 is odd, so the low byte runs through all 256 values before it repeats; zero
  // bytes and line ends are thus part of the copied data.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  const auto src = dir.write("src.bin", big);
  EXPECT_TRUE(copy_file(src, dir / "dst.bin"));
  EXPECT_EQ(read_file(dir / "dst.bin"), big);
  dir.mkdir("into");
  // A destination that is a folder receives the file under the source's own name.
  EXPECT_TRUE(copy_file(src, dir / "into"));
  EXPECT_EQ(read_file(dir / "into/src.bin"), big);
  dir.write("old", "old contents that are longer");
  // A shorter file over a longer one shows that no tail of the old contents stays behind.
  EXPECT_TRUE(copy_file(dir.write("short", "s"), dir / "old"));
  EXPECT_EQ(read_file(dir / "old"), "s");
}

TEST(CopyFile, UnreadableSourceCreatesNothing) {
  vr::test::TempDir dir;
  EXPECT_FALSE(copy_file(dir / "missing", dir / "dst"));
  EXPECT_FALSE(vr::paths::exists(dir / "dst"));
  // A FIFO is never opened for reading, so the copy cannot block on it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(copy_file(dir / "fifo", dir / "dst"));
  EXPECT_FALSE(vr::paths::exists(dir / "dst"));
}

TEST(CopyFile, UncreatableDestinationRaisesTheError) {
  vr::test::TempDir dir;
  const auto src = dir.write("a", "x");
  const std::string dst = dir / "no-such-folder/a";
  // The exception is caught by hand because its message and destination are checked, not just its
  // type.
  try {
    copy_file(src, dst);
    FAIL() << "no error raised";
  } catch (const vr::CopyError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + dst);
    EXPECT_EQ(e.destination(), dst);
  }
}

TEST(CopyFile, FullDiskLeavesNoPartialCopy) {
  vr::test::TempDir dir;
  const auto small = dir.mkdir("small");
  const vr::test::SmallDisk disk(small, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  // The source lies outside the small disk, so only the destination runs out of room: 512 KiB
  // against 64 KiB.
  const auto src = dir.write("big", std::string(512 * 1024, 'x'));
  EXPECT_THROW(copy_file(src, small + "/big"), vr::CopyError);
  EXPECT_FALSE(vr::paths::exists(small + "/big"));
}

TEST(CopyFile, OntoItselfRaisesTheErrorAndLeavesTheFileWhole) {
  vr::test::TempDir dir;
  const auto src = dir.write("folder/song.mp3", "the only copy");
  ASSERT_EQ(::link(src.c_str(), (dir / "hard-link.mp3").c_str()), 0);
  // Four ways to name the source itself: its folder, its path, a second hard link and a path
  // through "..". Comparing path texts would miss all but the second, and opening the destination
  // with truncation would destroy the only copy.
  const std::vector<std::string> destinations = {dir / "folder", src, dir / "hard-link.mp3",
                                                 dir / "folder/../folder/song.mp3"};
  for (const auto& destination : destinations) {
    SCOPED_TRACE(destination);
    EXPECT_THROW(copy_file(src, destination), vr::CopyError);
    EXPECT_EQ(read_file(src), "the only copy");
  }
}

TEST(CopyFile, ALinkAtTheDestinationIsReplacedAndItsTargetKept) {
  vr::test::TempDir dir;
  const auto users = dir.write("user/letter.txt", "the user's letter");
  const auto src = dir.write("src", "new bytes");
  ASSERT_EQ(::symlink(users.c_str(), (dir / "File.dll").c_str()), 0);
  // Writing through this dangling link would create its target, which is why the target's absence
  // is checked at the end.
  ASSERT_EQ(::symlink((dir / "user/nothing-yet").c_str(), (dir / "dangling").c_str()), 0);
  for (const char* name : {"File.dll", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(copy_file(src, dir / name));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(dir / name), "new bytes");
  }
  EXPECT_EQ(read_file(users), "the user's letter");
  EXPECT_FALSE(vr::paths::exists(dir / "user/nothing-yet"));
}

TEST(CopyFile, FullDiskKeepsTheOldDestination) {
  vr::test::TempDir dir;
  const std::string small = dir.mkdir("small");
  vr::test::SmallDisk disk(small, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  const auto old = dir.write("small/File.dll", std::string(20 * 1024, 'o'));
  const auto src = dir.write("big", std::string(100 * 1024, 'n'));
  // The disk holds 20 KiB already and cannot take 100 KiB more, so the copy fails while the old
  // file must stay whole.
  EXPECT_THROW(copy_file(src, old), vr::CopyError);
  EXPECT_EQ(read_file(old), std::string(20 * 1024, 'o'));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(small)) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary copy was left behind";
}
