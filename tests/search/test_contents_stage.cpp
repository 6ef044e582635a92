// The contents stage: classes of equal bytes within groups of equal size, in both modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "search/contents_stage.h"
#include "search/size_stage.h"
#include "search_support.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;
using vr::test::TempDir;

// The same seed gives the same bytes on every run, since the standard fixes the output sequence of
// mt19937, so a failure can be repeated.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Classes of each size, as path lists (sorted), after the size and contents stages.
struct Split {
  // Only this outer list is sorted. Paths inside a class stay in the order the stage returned
  // them, so the tests check that order too.
  std::vector<std::vector<std::string>> classes;
  std::vector<std::string> unopenable;
};

Split split(const std::vector<std::string>& lines, const SearchOptions& options,
            RecordingProgress& progress) {
  SearchContext context(progress, russian_texts(), options);
  const PackedLines packed(lines);
  const SizeGroups sized = group_by_size(packed, context);
  Split out;
  for (const SizeContents& sc : split_by_contents(sized.table, sized.groups, context)) {
    for (const Group& c : sc.classes) {
      std::vector<std::string> paths;
      for (FileId id : c) paths.emplace_back(sized.table.path(id));
      out.classes.push_back(paths);
    }
    for (FileId id : sc.unopenable) out.unopenable.emplace_back(sized.table.path(id));
  }
  std::sort(out.classes.begin(), out.classes.end());
  return out;
}

Split split(const std::vector<std::string>& lines, bool byte_mode, RecordingProgress& progress) {
  SearchOptions options;
  options.byte_mode = byte_mode;
  return split(lines, options, progress);
}

// For tests that look only at the classes; what the progress recorded is thrown away.
Split split(const std::vector<std::string>& lines, bool byte_mode = false) {
  RecordingProgress progress;
  return split(lines, byte_mode, progress);
}

// The classes of two or more files.
std::vector<std::vector<std::string>> copies_of(const Split& s) {
  std::vector<std::vector<std::string>> copies;
  for (const auto& c : s.classes) {
    if (c.size() >= 2) copies.push_back(c);
  }
  return copies;
}

// Each limit is tried at its own value and one above it, where the length must jump: 100 stays at
// 100, 101 goes to 1000. The size 1LL << 40 does not fit in 32 bits, so a narrowed size would show
// here.
TEST(ContentsStage, BlockLengthFollowsTheSizeOfTheFirstFile) {
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {-1, 10000},    {0, 10},        {10, 10},       {11, 100},       {100, 100},          {101, 1000},
      {1000, 1000},   {1001, 2000},   {2000, 2000},   {2001, 5000},    {5000, 5000},        {5001, 10000},
      {10000, 10000}, {10001, 50000}, {50000, 50000}, {50001, 100000}, {1LL << 40, 100000},
  };
  for (const auto& [size, length] : cases) EXPECT_EQ(block_length(size), length) << "size " << size;
}

TEST(ContentsStage, FilesThatDifferOnlyInTheLastByteAreNotCopiesAtAnyBlockLength) {
  TempDir dir;
  const std::vector<std::int64_t> sizes = {1,    10,   11,    100,   101,   1000,  1001,   2000,   2001,
                                           5000, 5001, 10000, 10001, 50000, 50001, 100000, 100001, 250001};
  for (const bool byte_mode : {false, true}) {
    for (const std::int64_t size : sizes) {
      SCOPED_TRACE(std::to_string(size) + (byte_mode ? " bytes, byte mode" : " bytes, block mode"));
      const std::string bytes = random_bytes(static_cast<std::size_t>(size), static_cast<unsigned>(size));
      std::string last_changed = bytes;
      last_changed.back() = static_cast<char>(last_changed.back() ^ 1);
      const std::string a = dir.write("a", bytes);
      const std::string b = dir.write("b", last_changed);
      const std::string c = dir.write("c", bytes);
      // b is a class of its own, or left out once the three files' signature is seen to agree.
      const Split s = split({a, b, c}, byte_mode);
      const std::vector<std::vector<std::string>> with_b = {{a, c}, {b}}, without_b = {{a, c}};
      EXPECT_TRUE(s.classes == with_b || s.classes == without_b) << s.classes.size() << " classes";
    }
  }
}

// Both sizes use blocks of 1000 bytes. The large pair differs at index 999, beyond the 900 bytes
// of the small pair, so a comparison that also looked at leftovers in a reused buffer would
// wrongly split y1 from y2.
TEST(ContentsStage, AnEqualPairAfterAnUnequalOneOfLargerFilesStillComparesEqual) {
  TempDir dir;
  const std::string big = random_bytes(1000, 7);
  std::string big_changed = big;
  // Picks a letter that surely differs from the random last byte.
  big_changed.back() = 'x' == big.back() ? 'y' : 'x';
  const std::string small = random_bytes(900, 8);  // same block length class (101 to 1,000)
  const std::string x1 = dir.write("x1", big);
  const std::string x2 = dir.write("x2", big_changed);
  const std::string y1 = dir.write("y1", small);
  const std::string y2 = dir.write("y2", small);
  for (const bool byte_mode : {false, true}) {
    const Split s = split({x1, x2, y1, y2}, byte_mode);
    EXPECT_EQ(s.classes, (std::vector<std::vector<std::string>>{{x1}, {x2}, {y1, y2}}));
  }
}

TEST(ContentsStage, LargeGroupsSplitIntoEveryClassEvenWithMoreFilesThanKeptOpen) {
  TempDir dir;
  // 140 files over two blocks each, in 7 contents that differ only in their last byte, listed
  // interleaved: the split happens in the second round, with more files than stay open.
  const std::string base = random_bytes(100001, 11);
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> expected(7);
  // Gives 20 files to each of the 7 contents. Starting the names at 1000 keeps them equally long,
  // from f1000 to f1139, so sorting by name matches the order of listing.
  for (int k = 0; k < 140; ++k) {
    std::string bytes = base;
    bytes.back() = static_cast<char>('0' + k % 7);
    lines.push_back(dir.write(std::string("f").append(std::to_string(1000 + k)), bytes));
    expected[static_cast<std::size_t>(k % 7)].push_back(lines.back());
  }
  std::sort(expected.begin(), expected.end());
  // The first 100000 bytes are equal in all the files; only the single byte in the second block
  // tells the contents apart.
  EXPECT_EQ(split(lines).classes, expected);
}

TEST(ContentsStage, EmptyFilesAreOneClassAndAFifoIsSetAside) {
  TempDir dir;
  const std::string e1 = dir.write("e1", "");
  const std::string e2 = dir.write("e2", "");
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string hard = dir / "e1-link";
  ASSERT_EQ(::link(e1.c_str(), hard.c_str()), 0);
  // The FIFO has no contents to compare and must land in unopenable, not among the empty files.
  // The folder and the missing path must appear in neither list, while the hard link stays in the
  // class as a row of its own.
  const Split s = split({e1, fifo, e2, hard, dir.path(), dir / "missing"});
  EXPECT_EQ(s.classes, (std::vector<std::vector<std::string>>{{e1, e2, hard}}));
  EXPECT_EQ(s.unopenable, (std::vector<std::string>{fifo}));
}

TEST(ContentsStage, ByteModeShowsItsTextsAndTheFileBarForFilesFrom4096Bytes) {
  TempDir dir;
  const std::string large = random_bytes(300000, 3);
  const std::string small = random_bytes(4095, 4);
  const std::vector<std::string> lines = {dir.write("l1", large), dir.write("l2", large),
                                          dir.write("s1", small), dir.write("s2", small)};
  const std::string byte_text = russian_texts().text(T::ByteChecking);
  const std::string size_detail = russian_texts().text(T::CheckedFileSize) + " 292,96 Кб";
  RecordingProgress byte_progress;
  split(lines, true, byte_progress);
  EXPECT_NE(std::find(byte_progress.actions.begin(), byte_progress.actions.end(), byte_text),
            byte_progress.actions.end());
  EXPECT_NE(std::find(byte_progress.details.begin(), byte_progress.details.end(), size_detail),
            byte_progress.details.end());
  // The bar moves through the large pair (several blocks) and is back at 0 at the end.
  EXPECT_NE(std::find_if(byte_progress.file_bars.begin(), byte_progress.file_bars.end(),
                         [](int bar) { return bar > 0 && bar < 100; }),
            byte_progress.file_bars.end());
  EXPECT_EQ(byte_progress.file_bars.back(), 0);

  RecordingProgress block_progress;
  split(lines, false, block_progress);
  EXPECT_EQ(std::find(block_progress.actions.begin(), block_progress.actions.end(), byte_text),
            block_progress.actions.end());
  // Block mode has no file bar: it stays at 0.
  EXPECT_TRUE(std::all_of(block_progress.file_bars.begin(), block_progress.file_bars.end(),
                          [](int bar) { return bar == 0; }));
}

// Large files of equal bytes so far are read side by side, in pieces of 128 KiB shared out among the
// workers; a stretch that finds a difference goes back to lockstep rounds. The classes are those
// of any other reading, and every file's end is still read (and checked) by a round.
TEST(ContentsStage, LargeFilesReadSideBySideSplitExactly) {
  TempDir dir;
  // That is 3145733 bytes. The extra 5 keep the end off any multiple of 128 KiB, so the tail is
  // not a full piece.
  const std::size_t size = (3u << 20) + 5;
  const std::string bytes = random_bytes(size, 21);
  // Two files changed at the same offset are copies of each other, which is how last pairs with c
  // and middle with m2.
  const auto changed_at = [&](std::size_t at) {
    std::string other = bytes;
    other[at] = static_cast<char>(other[at] ^ 1);
    return other;
  };
  const std::string a = dir.write("a", bytes);
  const std::string b = dir.write("b", bytes);
  const std::string last = dir.write("last", changed_at(size - 1));
  const std::string first = dir.write("first", changed_at(0));
  const std::string middle = dir.write("middle", changed_at(2u << 20));
  const std::string c = dir.write("c", changed_at(size - 1));
  const std::string m2 = dir.write("m2", changed_at(2u << 20));
  for (const unsigned threads : {1u, 4u}) {
    for (const bool byte_mode : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (byte_mode ? " threads, byte mode" : " threads, block mode"));
      std::mutex mutex;
      // Declared inside the loops, so offsets from one combination of threads and mode cannot
      // satisfy the checks of the next.
      std::map<std::string, std::vector<std::int64_t>> ends;  // offsets after each block read, per file
      SearchOptions options;
      options.threads = threads;
      options.byte_mode = byte_mode;
      // A threshold of 1 MiB lies well below the file size, so these files qualify for
      // side-by-side reading.
      options.side_by_side_from = 1 << 20;
      options.after_block = [&](std::string_view path, std::int64_t offset) {
        // With several workers the callback may run on more than one thread at once, and both the
        // map and its vectors change here.
        std::lock_guard lock(mutex);
        ends[std::string(path)].push_back(offset);
      };
      RecordingProgress progress;
      SearchContext context(progress, russian_texts(), options);
      const PackedLines lines({a, last, first, b, middle, c, m2});
      const SizeGroups sized = group_by_size(lines, context);
      std::vector<std::vector<std::string>> classes;
      for (const SizeContents& sc : split_by_contents(sized.table, sized.groups, context)) {
        for (const Group& k : sc.classes) {
          std::vector<std::string> paths;
          for (FileId id : k) paths.emplace_back(sized.table.path(id));
          classes.push_back(paths);
        }
      }
      std::sort(classes.begin(), classes.end());
      // Two pairs of copies make the files without a copy moot: their classes are dropped.
      std::vector<std::vector<std::string>> expected = {{a, b}, {last, c}, {middle, m2}};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(classes, expected);
      for (const std::string& read_whole : {a, b, last, c, middle, m2}) {
        std::vector<std::int64_t>& offsets = ends[read_whole];
        // Blocks may be reported out of order, and both the largest offset taken by back() and the
        // binary search need sorted values. If the smallest offset is 100000, then 100000 + 131072
        // = 231072 must be present as well.
        std::sort(offsets.begin(), offsets.end());
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets.back(), static_cast<std::int64_t>(size)) << read_whole;
        // The first piece after the first round.
        EXPECT_TRUE(std::binary_search(offsets.begin(), offsets.end(), offsets.front() + (128 << 10)))
            << read_whole << " was not read in pieces side by side";
      }
      // This file differs from the others at byte 0, so its reading must be given up before the
      // end.
      EXPECT_LT(ends[first].back(), static_cast<std::int64_t>(size));
    }
  }
}

// Files that share a long head, as files of one format do, each changed at one place or not at
// all: `changes[k]` is the byte changed in file k (-1: none), and its new value. Files of one
// change are copies of each other.
struct OneSizeGroup {
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> copies;  // expected classes of two or more, sorted
};

OneSizeGroup one_size_group(const TempDir& dir, const std::string& prefix, std::size_t size,
                            std::size_t files,
                            const std::function<std::pair<std::int64_t, char>(std::size_t)>& change) {
  const std::string base = random_bytes(size, static_cast<unsigned>(size));
  OneSizeGroup g;
  std::map<std::pair<std::int64_t, char>, std::vector<std::string>> by_change;
  for (std::size_t k = 0; k < files; ++k) {
    std::string bytes = base;
    const auto [at, value] = change(k);
    if (at >= 0)
      bytes[static_cast<std::size_t>(at)] = static_cast<char>(bytes[static_cast<std::size_t>(at)] ^ value);
    g.paths.push_back(dir.write(prefix + std::to_string(10000 + k), bytes));
    by_change[{at, at >= 0 ? value : 0}].push_back(g.paths.back());
  }
  for (auto& [_, paths] : by_change) {
    if (paths.size() >= 2) g.copies.push_back(paths);
  }
  std::sort(g.copies.begin(), g.copies.end());
  return g;
}

// Many files of one size are compared in passes, each file's block with the first block of its
// part: the head, the tail and then the rest in long blocks, each file opened about once. The
// classes are exact with fewer files held open than the group has, and with no first block kept
// (every comparison reads its part's first block again).
TEST(ContentsStage, ManyFilesOfOneSizeSplitExactlyInPasses) {
  TempDir dir;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t files;
    std::size_t passes_from;  // 0: as the program does
    std::function<std::pair<std::int64_t, char>(std::size_t)> change;
  };
  const std::vector<Case> cases = {
      {"all equal", 20000, 150, 0,
       [](std::size_t) {
         return std::pair<std::int64_t, char>{-1, 0};
       }},
      {"pairs differing in the last byte", 20000, 150, 0,
       [](std::size_t k) {
         return std::pair<std::int64_t, char>{19999, static_cast<char>(1 + k / 2)};
       }},
      {"classes differing in the middle, in the head and at the start", 20000, 150, 0,
       [](std::size_t k) {
         const std::int64_t places[] = {-1, 10000, 3000, 0, 15990};
         return std::pair<std::int64_t, char>{places[k % 5], static_cast<char>(1 + k % 3)};
       }},
      {"all different in the middle", 20000, 150, 0,
       [](std::size_t k) {
         return std::pair<std::int64_t, char>{static_cast<std::int64_t>(5000 + 97 * k), 1};
       }},
      {"read whole in one pass", 6000, 150, 0,
       [](std::size_t k) {
         return std::pair<std::int64_t, char>{k % 3 == 0 ? -1 : 5999, static_cast<char>(k % 3)};
       }},
      {"several passes over long files", (2u << 20) + 30000, 6, 2,
       [](std::size_t k) {
         const std::int64_t places[] = {-1, -1, (1 << 20) + 70000, (1 << 20) + 70000, (2 << 20) + 100, -1};
         return std::pair<std::int64_t, char>{places[k], 1};
       }},
  };
  for (const Case& c : cases) {
    const OneSizeGroup g =
        one_size_group(dir, std::string(c.name).substr(0, 3) + "-", c.size, c.files, c.change);
    for (const unsigned threads : {1u, 4u}) {
      for (const bool keep_nothing : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads) +
                     (keep_nothing ? ", no first block kept" : ""));
        std::mutex mutex;
        std::map<std::string, std::vector<std::int64_t>> ends;  // offsets after each block read, per file
        SearchOptions options;
        options.threads = threads;
        options.open_files = 16;
        if (c.passes_from > 0) options.passes_from = c.passes_from;
        if (keep_nothing) options.pass_kept_bytes = 1;
        options.after_block = [&](std::string_view path, std::int64_t offset) {
          std::lock_guard lock(mutex);
          ends[std::string(path)].push_back(offset);
        };
        RecordingProgress progress;
        const Split s = split(g.paths, options, progress);
        EXPECT_EQ(copies_of(s), g.copies);
        EXPECT_TRUE(s.unopenable.empty());
        // Every file of a class of copies was read to its end, in a few long blocks.
        const std::size_t most_blocks = c.size < 10000 ? 1 : 3 + c.size / (1 << 20);
        for (const auto& copies : g.copies) {
          for (const std::string& path : copies) {
            std::vector<std::int64_t>& offsets = ends[path];
            ASSERT_FALSE(offsets.empty()) << path;
            EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), static_cast<std::int64_t>(c.size));
            EXPECT_LE(offsets.size(), most_blocks) << path;
          }
        }
      }
    }
  }
}

// Files of a large group that go, shrink or change between two of their reads equal nothing; the
// others still split exactly.
TEST(ContentsStage, FilesOfALargeGroupThatGoOrChangeEqualNothing) {
  TempDir dir;
  const OneSizeGroup g = one_size_group(dir, "m", 20000, 120, [](std::size_t) {
    return std::pair<std::int64_t, char>{-1, 0};
  });
  const std::string gone = g.paths[50], shrunk = g.paths[60], changed = g.paths[70];
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    for (const std::string& path : {gone, shrunk, changed}) {
      dir.write(path.substr(dir.path().size() + 1), vr::test::read_file(g.paths[0]));
    }
    std::mutex mutex;
    bool faults_made = false;
    SearchOptions options;
    options.threads = threads;
    options.open_files = 32;
    options.after_block = [&](std::string_view path, std::int64_t offset) {
      std::lock_guard lock(mutex);
      if (path == g.paths[0] && !faults_made) {
        faults_made = true;
        ::unlink(gone.c_str());
        ASSERT_EQ(::truncate(shrunk.c_str(), 10000), 0);
      }
      // After the file's first pass (its head and tail), a byte of its middle changes.
      if (path == changed && offset == 20000) {
        const int fd = ::open(changed.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "#", 1, 9000), 1);
        ::close(fd);
      }
    };
    RecordingProgress progress;
    const Split s = split(g.paths, options, progress);
    std::vector<std::string> rest;
    for (const std::string& p : g.paths) {
      if (p != gone && p != shrunk && p != changed) rest.push_back(p);
    }
    EXPECT_EQ(copies_of(s), (std::vector<std::vector<std::string>>{rest}));
    EXPECT_EQ(s.unopenable, (std::vector<std::string>{gone}));
  }
}

}  // namespace
}  // namespace vr::search
