/*
 * Checks the path helpers, first as pure text operations and then against real entries in a
 * temporary folder. The text helpers write the root folder as an empty string, so parent() and
 * join() fit together without a doubled slash.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/paths.h"
#include "temp_dir.h"

using namespace vr::paths;

TEST(Paths, ComposeAndTakeApart) {
  EXPECT_EQ(join("/home/u", "a.txt"), "/home/u/a.txt");
  EXPECT_EQ(join("/", "boot.ini"), "/boot.ini");  // the root is written as the empty text
  EXPECT_EQ(join("", "x"), "/x");
  EXPECT_EQ(file_name("/music/Rock/a.MP3"), "a.MP3");
  EXPECT_EQ(parent("/music/Rock/a.MP3"), "/music/Rock");
  EXPECT_EQ(parent("/a"), "");
  EXPECT_EQ(folder_name("/music/Rock/a.MP3"), "Rock");
  // For the root, folder_name() gives "/" where parent() gives the empty text.
  EXPECT_EQ(folder_name("/a.txt"), "/");
  EXPECT_EQ(extension("archive.tar.GZ"), "GZ");
  // Without a dot the whole name is the extension; with a dot at the end it is empty.
  EXPECT_EQ(extension("README"), "README");
  EXPECT_EQ(extension("name."), "");
}

TEST(Paths, EntrySizeAndExistence) {
  vr::test::TempDir dir;
  const auto file = dir.write("f.bin", "12345");
  const auto empty = dir.write("e", "");
  const auto sub = dir.mkdir("sub");
  EXPECT_EQ(entry_size(file), 5);
  EXPECT_EQ(entry_size(empty), 0);
  EXPECT_EQ(entry_size(sub), 0);
  // -1 is kept for a missing entry, since 0 already stands for empty files and folders.
  EXPECT_EQ(entry_size(dir / "missing"), -1);
  EXPECT_TRUE(usable(file));
  EXPECT_FALSE(usable(empty));
  EXPECT_TRUE(exists(sub));
  EXPECT_TRUE(is_directory(sub));
  EXPECT_FALSE(is_regular_file(sub));
  // The two files count and the folder "sub" does not.
  EXPECT_EQ(count_files(dir.path()), 2u);
  EXPECT_FALSE(has_file_with_suffix(dir.path(), ".vrl"));
  dir.write("list.vrl", "x\r\n");
  EXPECT_TRUE(has_file_with_suffix(dir.path(), ".vrl"));
  EXPECT_TRUE(remove_file(file));
  EXPECT_FALSE(exists(file));
  EXPECT_TRUE(remove_file(file));  // nothing left is success
  EXPECT_FALSE(remove_file(sub));  // never a folder
}

TEST(Paths, ModificationTimeIsEvenSeconds) {
  vr::test::TempDir dir;
  const auto file = dir.write("f", "x");
  struct timespec times[2] = {{1000001, 0}, {1000001, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  // The odd second 1000001 is cut down to the even 1000000.
  EXPECT_EQ(modification_time(file), 1000000);
  EXPECT_FALSE(modification_time(dir / "missing").has_value());
}
