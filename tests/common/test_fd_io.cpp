/*
 * Tries reading, appending, replacing and the reserving of descriptors on real files and real
 * kernel limits: links, FIFOs, a disk of 64 KiB that fills up and the soft limit on open files.
 * The writes are judged by reading the files back with the test helper read_file, not with
 * vr::read_file, which is itself under test. The disk test is skipped where no such disk can be
 * had, and the descriptor test restores the limits it changed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/fd_io.h"
#include "common/file_writer.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;

TEST(ReadFile, CapAndKindOfFile) {
  vr::test::TempDir dir;
  const auto small = dir.write("small", "12345");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(small.c_str(), (dir / "link").c_str()), 0);
  // The cap is inclusive: five bytes pass at a cap of 5, and at 4 the whole read is refused, not
  // cut short.
  EXPECT_EQ(vr::read_file(small, 5).value_or("none"), "12345");
  EXPECT_FALSE(vr::read_file(small, 4)) << "one byte over the cap";
  EXPECT_FALSE(vr::read_file(dir / "fifo")) << "a FIFO is refused without blocking";
  EXPECT_FALSE(vr::read_file(dir / "missing"));
  EXPECT_EQ(vr::read_file(dir / "link").value_or("none"), "12345");
  EXPECT_FALSE(vr::read_file(dir / "link", 100, vr::Links::refuse));
}

TEST(AppendFile, ALinkOrFifoAtTheNameIsReplacedByAFile) {
  vr::test::TempDir dir;
  const auto users = dir.write("user.txt", "mine");
  ASSERT_EQ(::symlink(users.c_str(), (dir / "Report.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "Restored.txt").c_str(), 0600), 0);
  for (const char* name : {"Report.txt", "Restored.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(vr::append_file(dir / name, "line\r\n"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(dir / name), "line\r\n");
  }
  EXPECT_EQ(read_file(users), "mine");
}

TEST(WriteFailures, KeepTheOldFile) {
  vr::test::TempDir dir;
  const std::string small = dir.mkdir("small");
  vr::test::SmallDisk disk(small, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  const std::string path = small + "/Report.vrl";
  const std::string old(30 * 1024, 'o');
  ASSERT_TRUE(vr::replace_file(path, old));
  // 30 KiB of old text and 50 KiB of new make 80, over the 64 there are, though the new text alone
  // would fit.
  EXPECT_FALSE(vr::replace_file(path, std::string(50 * 1024, 'n'))) << "old and new do not both fit";
  EXPECT_EQ(read_file(path), old);
  // 30 + 40 = 70 KiB, so the disk fills up part of the way through the append.
  EXPECT_FALSE(vr::append_file(path, std::string(40 * 1024, 'a')));
  EXPECT_EQ(read_file(path), old) << "a failed append is cut back";
}

// The soft limit is raised towards the hard one, the table of descriptors takes the limit's slots
// at once, and no descriptor is left open.
TEST(DescriptorTable, ReservedAtOnceUpToTheLimit) {
  const auto slots = [] {  // the table's size, as the kernel tells it
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      // Skips the seven characters of "FDSize:"; stol passes over the white space after them.
      if (line.rfind("FDSize:", 0) == 0) return std::stol(line.substr(7));
    }
    return -1L;
  };
  // The iterator's own descriptor is counted too, but in both calls alike, so the comparison
  // holds.
  const auto open_count = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit lower = before;
  lower.rlim_cur = std::min<rlim_t>(before.rlim_max, 3000);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lower), 0);
  // The kernel grows this table on demand, so it must start below the limit for the growth to
  // show.
  ASSERT_LT(slots(), 3000);
  const auto open_before = open_count();
  vr::reserve_descriptor_table();
  struct rlimit raised {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
  // A hard limit of 4096 gives 4096, one of 1048576 gives 32768.
  const rlim_t expected = before.rlim_max == RLIM_INFINITY ? 32768 : std::min<rlim_t>(before.rlim_max, 32768);
  EXPECT_EQ(raised.rlim_cur, std::max(expected, lower.rlim_cur));
  EXPECT_GE(slots(), static_cast<long>(raised.rlim_cur));
  EXPECT_EQ(open_count(), open_before);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}
