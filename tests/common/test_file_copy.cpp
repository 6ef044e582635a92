#include "common/file_copy.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "common/paths.h"
#include "temp_dir.h"

using vr::copy_file;
using vr::test::read_file;

TEST(CopyFile, CopiesBytesAndIntoFolders) {
  vr::test::TempDir dir;
  std::string big(200000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  const auto src = dir.write("src.bin", big);
  EXPECT_TRUE(copy_file(src, dir / "dst.bin"));
  EXPECT_EQ(read_file(dir / "dst.bin"), big);
  dir.mkdir("into");
  EXPECT_TRUE(copy_file(src, dir / "into"));
  EXPECT_EQ(read_file(dir / "into/src.bin"), big);
  dir.write("old", "old contents that are longer");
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
  try {
    copy_file(src, dst);
    FAIL() << "no error raised";
  } catch (const vr::CopyError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + dst);
    EXPECT_EQ(e.destination(), dst);
  }
}

TEST(CopyFile, FullDiskLeavesNoPartialCopy) {
  if (!vr::test::is_root()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  vr::test::TempDir dir;
  const auto small = dir.mkdir("small");
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount tmpfs";
  const auto src = dir.write("big", std::string(512 * 1024, 'x'));
  EXPECT_THROW(copy_file(src, small + "/big"), vr::CopyError);
  EXPECT_FALSE(vr::paths::exists(small + "/big"));
  umount(small.c_str());
}
