// Small files read whole through io_uring: what goes through, what does not, and that nothing
// blocks or leaks into the next batch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "search/whole_reads.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using vr::test::TempDir;

TEST(WholeReads, ReadsWhatOpensAndGivesAllItsBytesAndNothingElse) {
  TempDir dir;
  const std::string ten = "ten bytes!";
  dir.write("in/a", ten);
  dir.write("in/b", "other file");
  const std::string absolute = dir.write("c", ten);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ::mkdir((dir / "folder").c_str(), 0700);
  ASSERT_EQ(::symlink((dir / "c").c_str(), (dir / "in/link").c_str()), 0);
  const int in = ::open((dir / "in").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int top = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GE(top, 0);
  struct Case {
    int folder;
    const char* name;
    std::size_t length;
    bool done;
    std::string bytes;  // when done
  };
  const std::vector<Case> cases = {
      {in, "a", 10, true, ten},
      {in, "b", 10, true, "other file"},
      {AT_FDCWD, absolute.c_str(), 10, true, ten},
      {in, "link", 10, true, ten},  // links are followed
      {in, "a", 4, true, "ten "},   // the first bytes only
      {in, "a", 11, false, ""},     // shorter than asked: changed
      {in, "missing", 10, false, ""},
      {top, "fifo", 10, false, ""},  // no writer: nothing, at once
      {top, "folder", 10, false, ""},
      {-1, "a", 10, false, ""},  // no folder
  };
  std::vector<std::string> buffers(cases.size(), std::string(16, '\0'));
  std::vector<WholeRead> reads;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    reads.push_back({cases[k].folder, cases[k].name, reinterpret_cast<unsigned char*>(buffers[k].data()),
                     cases[k].length});
  }
  if (!read_whole(reads)) GTEST_SKIP() << "io_uring cannot be used here; the search reads each file itself";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(std::string(cases[k].name) + " " + std::to_string(cases[k].length));
    EXPECT_EQ(reads[k].done, cases[k].done);
    if (cases[k].done) {
      EXPECT_EQ(buffers[k].substr(0, cases[k].length), cases[k].bytes);
    }
  }
  // A full batch after the failures: every slot is free again, and no descriptor was left open
  // in the process.
  const auto open_descriptors = [] {
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  const auto before = open_descriptors();
  std::vector<std::string> full(kWholeReadBatch, std::string(10, '\0'));
  std::vector<WholeRead> again;
  for (std::string& b : full) again.push_back({in, "a", reinterpret_cast<unsigned char*>(b.data()), 10});
  ASSERT_TRUE(read_whole(again));
  for (std::size_t k = 0; k < again.size(); ++k) {
    EXPECT_TRUE(again[k].done) << k;
    EXPECT_EQ(full[k], ten) << k;
  }
  EXPECT_EQ(open_descriptors(), before);
  ::close(in);
  ::close(top);
}

// A file's head and tail in one go: the first range from any offset, the second after it.
TEST(WholeReads, ReadsTwoRangesOfAFile) {
  TempDir dir;
  dir.write("f", "0123456789abcdef");
  struct Case {
    std::int64_t offset;
    std::size_t length;
    std::int64_t tail_offset;
    std::size_t tail_length;
    bool done;
    std::string head, tail;
  };
  const std::vector<Case> cases = {
      {0, 4, 12, 4, true, "0123", "cdef"},
      {2, 3, 10, 2, true, "234", "ab"},
      {0, 16, 0, 0, true, "0123456789abcdef", ""},  // one range
      {0, 4, 14, 4, false, "", ""},                 // the tail runs past the end
      {15, 4, 0, 2, false, "", ""},                 // so does the head
  };
  std::vector<std::string> heads(cases.size(), std::string(16, '\0')),
      tails(cases.size(), std::string(16, '\0'));
  std::vector<WholeRead> reads;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    reads.push_back({AT_FDCWD, nullptr, reinterpret_cast<unsigned char*>(heads[k].data()), c.length, c.offset,
                     reinterpret_cast<unsigned char*>(tails[k].data()), c.tail_offset, c.tail_length});
  }
  const std::string path = dir / "f";
  for (WholeRead& r : reads) r.name = path.c_str();
  if (!read_whole(reads)) GTEST_SKIP() << "io_uring cannot be used here; the search reads each file itself";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(reads[k].done, cases[k].done);
    if (cases[k].done) {
      EXPECT_EQ(heads[k].substr(0, cases[k].length), cases[k].head);
      EXPECT_EQ(tails[k].substr(0, cases[k].tail_length), cases[k].tail);
    }
  }
}

}  // namespace
}  // namespace vr::search
