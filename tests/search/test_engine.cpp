// The search as a whole: its endings, row order, stops, and the comparison with the literal slow
// search on generated file lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/safe_path.h"
#include "common/size_text.h"
#include "oracle.h"
#include "search/engine.h"
#include "search/whole_reads.h"
#include "search_support.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;
using test::set_file_time;
using vr::test::TempDir;

constexpr std::int64_t kTime = 1700000000;

// How the contents stage reads, beyond the threads: as the program does, each file by itself
// (no batches), or every group in passes with two files held open and no first block kept.
enum class Reading { usual, each_by_itself, in_passes, looked_up_before };

// What a walk that made the list would have told of each line: stat() of each absolute path.
ListedStatuses looked_up(const std::vector<std::string>& lines) {
  ListedStatuses statuses(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    struct stat st {};
    if (!lines[k].empty() && lines[k][0] == '/' && ::stat(lines[k].c_str(), &st) == 0) {
      statuses[k] = listed_status(st);
    }
  }
  return statuses;
}

SearchOutcome search(const std::vector<std::string>& lines, bool byte_mode = false, unsigned threads = 0,
                     Reading reading = Reading::usual) {
  RecordingProgress progress;
  SearchOptions options;
  options.byte_mode = byte_mode;
  options.threads = threads;
  options.whole_reads = reading != Reading::each_by_itself;
  if (reading == Reading::in_passes) {
    options.passes_from = 2;
    options.open_files = 2;
    options.pass_kept_bytes = 1;
  }
  ListedStatuses statuses;
  if (reading == Reading::looked_up_before) {
    statuses = looked_up(lines);
    options.listed = &statuses;
  }
  return run_search(PackedLines(lines), options, progress, russian_texts());
}

std::string dump(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (std::size_t k = 0; k < lines.size(); ++k) out << "  " << k << ": \"" << lines[k] << "\"\n";
  return out.str();
}

// ---- Endings --------------------------------------------------------------------------------

TEST(Engine, EndsAsTheListAndTheFilesDecide) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "same\r\n");
  const std::string b = dir.write("b.txt", "same\r\n");
  const std::string c = dir.write("c.txt", "other\r\n");
  const std::string d = dir.write("d.txt", "othe2\r\n");  // size and first line of c's kind, other bytes
  const std::string e1 = dir.write("e1.txt", "x\r\n\r\n1");
  const std::string e2 = dir.write("e2.txt", "x\r\n\r\n2");  // equal size and signature, differ at the end
  const std::string missing = dir / "missing.txt";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    SearchEnd end;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, SearchEnd::no_candidates},
      {"last line empty", {a, b, ""}, SearchEnd::no_candidates},
      {"no listed file exists", {missing, dir / "gone", dir.path()}, SearchEnd::none_exist},
      {"different sizes", {a, c}, SearchEnd::no_candidates},
      {"equal size, other signature", {c, d}, SearchEnd::no_candidates},
      {"one candidate pair that differs", {e1, e2}, SearchEnd::none_confirmed},
      {"one pair of copies", {c, a, b}, SearchEnd::single_pair},
      {"the same path twice", {a, a}, SearchEnd::no_candidates},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(search(k.lines).end, k.end);
    EXPECT_EQ(test::oracle_search(k.lines, false).end, k.end);
  }
}

TEST(Engine, ASinglePairOfCopiesComesEarlierFileFirst) {
  TempDir dir;
  const std::string x = dir.write("x", "copy");
  const std::string y = dir.write("y", "copy");
  const SearchOutcome out = search({y, dir / "none", x});
  ASSERT_EQ(out.end, SearchEnd::single_pair);
  EXPECT_EQ(out.pair_earlier, y);
  EXPECT_EQ(out.pair_later, x);
  // What the search saw of each file comes with it, for acts on its row.
  EXPECT_EQ(out.pair_earlier_identity, vr::identify(y).value());
  EXPECT_EQ(out.pair_later_identity, vr::identify(x).value());
  EXPECT_TRUE(out.any_confirmed);
  EXPECT_TRUE(out.marks.empty());
  EXPECT_EQ(out.candidate_pairs, 1u);
}

TEST(Engine, TwoEmptyFilesAreCopies) {
  TempDir dir;
  const SearchOutcome out = search({dir.write("a", ""), dir.write("b", "")});
  EXPECT_EQ(out.end, SearchEnd::single_pair);
}

TEST(Engine, FilesBelowTheMinimumSizeAreNobodysCopyAndTheBytesReadAreCounted) {
  TempDir dir;
  const std::vector<std::string> lines = {dir.write("s1", "ab"), dir.write("s2", "ab"),
                                          dir.write("b1", "abcdef"), dir.write("b2", "abcdef"),
                                          dir.write("b3", "abcdeg")};
  RecordingProgress progress;
  std::atomic<std::uint64_t> read{0};
  SearchOptions options;
  options.bytes_read = &read;
  const SearchOutcome all = run_search(PackedLines(lines), options, progress, russian_texts());
  ASSERT_EQ(all.end, SearchEnd::rows);
  EXPECT_EQ(all.rows.size(), 4u);
  EXPECT_EQ(read.load(), 2u * 2 + 3u * 6);  // every byte of a file that shares its size, once

  options.min_size = 3;
  read = 0;
  const SearchOutcome big = run_search(PackedLines(lines), options, progress, russian_texts());
  ASSERT_EQ(big.end, SearchEnd::single_pair);
  EXPECT_EQ(big.pair_earlier, lines[2]);
  EXPECT_EQ(big.pair_later, lines[3]);
  EXPECT_EQ(read.load(), 3u * 6);

  options.min_size = 7;
  EXPECT_EQ(run_search(PackedLines(lines), options, progress, russian_texts()).end, SearchEnd::no_candidates);
}

TEST(Engine, EqualFilesAtPositionsTwoFiveNineGiveRowsFiveTwoNine) {
  TempDir dir;
  std::vector<std::string> lines;
  for (int k = 0; k < 10; ++k) {
    const bool equal = k == 2 || k == 5 || k == 9;
    lines.push_back(dir.write(std::string("f").append(std::to_string(k)),
                              equal ? "equal" : std::string("unique").append(std::to_string(k))));
    set_file_time(lines.back(), kTime);
  }
  const SearchOutcome out = search(lines);
  ASSERT_EQ(out.end, SearchEnd::rows);
  EXPECT_EQ(out.rows, (std::vector<std::string>{lines[5], lines[2], lines[9]}));
  EXPECT_EQ(out.marks, (std::vector<std::string>{"0", "0", "0"}));
  ASSERT_EQ(out.identities.size(), out.rows.size());
  for (std::size_t r = 0; r < out.rows.size(); ++r)
    EXPECT_EQ(out.identities[r], vr::identify(out.rows[r]).value());
  EXPECT_EQ(out.candidate_pairs, 3u);
  EXPECT_EQ(out.confirmed_pairs, 3u);
}

TEST(Engine, PathsNamingOneFileAreNeverCopies) {
  TempDir dir;
  const std::string file = dir.write("file", "content");
  const std::string link = dir / "hard";
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  const std::string sym = dir / "sym";
  ASSERT_EQ(::symlink(file.c_str(), sym.c_str()), 0);
  EXPECT_EQ(search({file, link}).end, SearchEnd::none_confirmed);
  // With a real copy, the copy pairs with each name but the names not with each other.
  const std::string copy = dir.write("copy", "content");
  set_file_time(file, kTime);
  set_file_time(copy, kTime);
  const SearchOutcome out = search({file, link, sym, copy});
  ASSERT_EQ(out.end, SearchEnd::rows);
  EXPECT_EQ(out.rows, (std::vector<std::string>{copy, file, link, sym}));
  EXPECT_EQ(out.confirmed_pairs, 3u);
  EXPECT_EQ(out.candidate_pairs, 6u);
}

// Sets of copies in which one file has further hard links listed after every set: each link is
// shown just after its file, in its file's group, and a file with no copy but its links is no row.
TEST(Engine, AHardLinkJoinsItsFilesGroupRightAfterIt) {
  TempDir dir;
  const auto file = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir.write(name, bytes);
    set_file_time(path, kTime);
    return path;
  };
  const auto hard_link = [&](const std::string& of, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_EQ(::link(of.c_str(), path.c_str()), 0) << name;
    return path;
  };
  const std::string a0 = file("a0", "zero"), b0 = file("b0", "zero");
  const std::string a1 = file("a1", "one!"), b1 = file("b1", "one!");
  const std::string c0 = hard_link(a0, "c0"), c1 = hard_link(a1, "c1");
  const std::string d0 = hard_link(a0, "d0"), e0 = hard_link(a0, "e0"), f0 = hard_link(a0, "f0");
  const std::string lone = file("lone", "lone"), lone2 = hard_link(lone, "lone2");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
    std::vector<std::string> marks;
  };
  const std::vector<Case> cases = {
      {"one link per set",
       {a0, a1, b0, b1, c0, c1},
       {b0, a0, c0, b1, a1, c1},
       {"0", "0", "0", "1", "1", "1"}},
      {"four links of one file",
       {a0, a1, b0, b1, c0, c1, d0, e0, f0},
       {b0, a0, c0, d0, e0, f0, b1, a1, c1},
       {"0", "0", "0", "0", "0", "0", "1", "1", "1"}},
      {"a file whose only other names are its links",
       {lone, a0, lone2, b0, c0},
       {b0, a0, c0},
       {"0", "0", "0"}},
      {"the link listed first", {c0, a1, b0, b1, a0}, {b0, c0, a0, b1, a1}, {"0", "0", "0", "1", "1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SearchOutcome out = search(k.lines);
    ASSERT_EQ(out.end, SearchEnd::rows);
    EXPECT_EQ(out.rows, k.rows);
    EXPECT_EQ(out.marks, k.marks);
    const test::OracleOutcome literal = test::oracle_search(k.lines, false);
    EXPECT_EQ(literal.rows, k.rows);
    EXPECT_EQ(literal.marks, k.marks);
  }
}

TEST(Engine, AFifoIsNeverOpenedAndPairsOnlyWithUnopenableFiles) {
  TempDir dir;
  const std::string f1 = dir / "fifo1";
  const std::string f2 = dir / "fifo2";
  ASSERT_EQ(::mkfifo(f1.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(f2.c_str(), 0600), 0);
  const std::string empty = dir.write("empty", "");
  // Two FIFOs form the one candidate pair (size 0, "Нет", tag), which compares unequal.
  EXPECT_EQ(search({f1, f2, empty}).end, SearchEnd::none_confirmed);
  // With a pair of copies beside it, P is 2: rows, not the single pair.
  const std::string a = dir.write("a", "copy");
  const std::string b = dir.write("b", "copy");
  const SearchOutcome out = search({f1, a, f2, b});
  EXPECT_EQ(out.end, SearchEnd::rows);
  EXPECT_EQ(out.rows, (std::vector<std::string>{b, a}));
}

TEST(Engine, TheSignatureDecidesBetweenTheSinglePairAndRows) {
  TempDir dir;
  const std::string a = dir.write("a", "copy");
  const std::string b = dir.write("b", "copy");
  // Same size as each other, and either the same signature (a second candidate pair) or not.
  const std::string same1 = dir.write("s1", "line\r\n\r\nAAAA");
  const std::string same2 = dir.write("s2", "line\r\n\r\nBBBB");
  const std::string other1 = dir.write("o1", "lin1\r\n\r\nAAAA");
  const std::string other2 = dir.write("o2", "lin2\r\n\r\nBBBB");
  const SearchOutcome with_second = search({a, b, same1, same2});
  EXPECT_EQ(with_second.end, SearchEnd::rows);
  EXPECT_EQ(with_second.candidate_pairs, 2u);
  EXPECT_EQ(with_second.confirmed_pairs, 1u);
  const SearchOutcome without = search({a, b, other1, other2});
  EXPECT_EQ(without.end, SearchEnd::single_pair);
  EXPECT_EQ(without.candidate_pairs, 1u);
}

TEST(Engine, RepeatedPathsFollowMirrorRemoval) {
  TempDir dir;
  const std::string a = dir.write("a", "copy");
  const std::string b = dir.write("b", "copy");
  set_file_time(a, kTime);
  set_file_time(b, kTime);
  // a b a leaves one entry: (outer 2 = a, inner 1 = b), so a is B and comes first.
  const SearchOutcome aba = search({a, b, a});
  ASSERT_EQ(aba.end, SearchEnd::single_pair);
  EXPECT_EQ(aba.pair_earlier, a);
  EXPECT_EQ(aba.pair_later, b);
  // a b a b (the list added twice) leaves four entries: rows, not the single pair.
  const SearchOutcome abab = search({a, b, a, b});
  ASSERT_EQ(abab.end, SearchEnd::rows);
  EXPECT_EQ(abab.candidate_pairs, 4u);
  EXPECT_EQ(abab.rows, (std::vector<std::string>{b, a}));
}

TEST(Engine, LinesThatAreNotAbsolutePathsNameNoFile) {
  TempDir dir;
  dir.write("rel/x", "copy");
  dir.write("rel/y", "copy");
  const std::string z = dir.write("rel/z", "copy");
  const std::string w = dir.write("rel/w", "copy");
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // Relative to the current folder they would name copies; they are ignored instead.
  const SearchOutcome relative_only = search({"rel/x", "rel/y"});
  const SearchOutcome beside_one = search({"rel/x", z, "rel/y"});
  const SearchOutcome beside_two = search({"rel/x", z, "rel/y", w});
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(relative_only.end, SearchEnd::none_exist);
  EXPECT_EQ(relative_only.existing_lines, 0u);
  EXPECT_EQ(beside_one.end, SearchEnd::no_candidates);
  EXPECT_EQ(beside_one.existing_lines, 1u);
  ASSERT_EQ(beside_two.end, SearchEnd::single_pair);
  EXPECT_EQ(beside_two.pair_earlier, z);
  EXPECT_EQ(beside_two.pair_later, w);
}

TEST(Engine, SetsOfEqualSizeAndEqualTimesAreSeparateGroups) {
  TempDir dir;
  // Two sets of one size whose first 50 bytes agree and whose times are equal (as after cp -p):
  // each set is a group of its own.
  const std::string head(60, 'h');
  std::vector<std::string> lines;
  for (const char* name : {"a1", "b1", "a2", "b2"}) {
    lines.push_back(dir.write(name, head + (name[0] == 'b' ? "2" : "1")));
    set_file_time(lines.back(), kTime);
  }
  const SearchOutcome out = search(lines);
  ASSERT_EQ(out.end, SearchEnd::rows);
  EXPECT_EQ(out.rows, (std::vector<std::string>{lines[2], lines[0], lines[3], lines[1]}));
  EXPECT_EQ(out.marks, (std::vector<std::string>{"0", "0", "1", "1"}));
}

// ---- Files that change while they are compared ------------------------------------------------

void append(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void overwrite_first_byte(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fputc('#', f);
  std::fclose(f);
}

TEST(Engine, AFileThatChangesWhileItIsComparedEqualsNothing) {
  TempDir dir;
  const std::string bytes(300000, 'x');  // three blocks
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  };
  const std::vector<Case> cases = {
      {"grows", [](const std::string& p) { append(p, "14 more bytes."); }},
      {"bytes already compared change", [](const std::string& p) { overwrite_first_byte(p); }},
      {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const std::string a = dir.write("a", bytes);
      const std::string b = dir.write("b", bytes);
      set_file_time(a, kTime);
      set_file_time(b, kTime);
      RecordingProgress progress;
      SearchOptions options;
      options.threads = threads;
      std::atomic<bool> changed{false};
      options.after_block = [&](std::string_view path, std::int64_t offset) {
        if (path == b && offset < 300000 && !changed.exchange(true)) c.change(b);  // after its first block
      };
      const SearchOutcome out = run_search(PackedLines({a, b}), options, progress, russian_texts());
      EXPECT_TRUE(changed);
      // Its signature is read again, so the pair may not even remain a candidate.
      EXPECT_TRUE(out.end == SearchEnd::none_confirmed || out.end == SearchEnd::no_candidates);
      EXPECT_FALSE(out.any_confirmed);
    }
  }
}

TEST(Engine, ASmallCopyThatChangesAfterItWasReadEqualsNothing) {
  // Read whole in one block, many at a time or each by itself: the change comes after the bytes
  // were read, and the file is seen changed by the end of the comparison.
  TempDir dir;
  const std::string bytes = "a small copy";
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  };
  const std::vector<Case> cases = {
      {"same bytes written again", [](const std::string& p) { set_file_time(p, kTime + 60); }},
      {"grows", [](const std::string& p) { append(p, "!"); }},
      {"mode changed", [](const std::string& p) { ::chmod(p.c_str(), 0600); }},
      {"replaced by an equal file",
       [&](const std::string& p) {
         const std::string other = p + ".new";
         std::filesystem::copy_file(p, other);
         set_file_time(other, kTime);
         std::filesystem::rename(other, p);
       }},
  };
  for (const Case& c : cases) {
    for (const bool whole_reads : {true, false}) {
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads) +
                     (whole_reads ? "" : ", each file read by itself"));
        const std::string a = dir.write("a", bytes);
        const std::string b = dir.write("b", bytes);
        ::chmod(b.c_str(), 0644);
        set_file_time(a, kTime);
        set_file_time(b, kTime);
        RecordingProgress progress;
        SearchOptions options;
        options.threads = threads;
        options.whole_reads = whole_reads;
        std::atomic<bool> changed{false};
        options.after_block = [&](std::string_view path, std::int64_t) {
          if (path == b && !changed.exchange(true)) c.change(b);
        };
        const SearchOutcome out = run_search(PackedLines({a, b}), options, progress, russian_texts());
        EXPECT_TRUE(changed);
        EXPECT_FALSE(out.any_confirmed);
        EXPECT_TRUE(out.rows.empty());
      }
    }
  }
}

TEST(Engine, AFileDeletedDuringTheSearchGetsNoRow) {
  TempDir dir;
  const std::string bytes(250000, 'y');
  const std::string a = dir.write("a", bytes);
  const std::string b = dir.write("b", bytes);
  const std::string c = dir.write("c", bytes);
  const std::string d = dir.write("d", "other pair");
  const std::string e = dir.write("e", "other pair");
  RecordingProgress progress;
  SearchOptions options;
  options.after_block = [&](std::string_view path, std::int64_t offset) {
    if (path == c && offset < 250000) ::unlink(c.c_str());  // after a block before its last
  };
  const SearchOutcome out = run_search(PackedLines({a, b, c, d, e}), options, progress, russian_texts());
  ASSERT_EQ(out.end, SearchEnd::rows);
  EXPECT_EQ(out.rows, (std::vector<std::string>{b, a, e, d}));
  EXPECT_EQ(out.marks, (std::vector<std::string>{"0", "0", "1", "1"}));
}

TEST(Engine, AFileDeletedAfterItsComparisonButBeforeTheEndGetsNoRow) {
  TempDir dir;
  const std::string a = dir.write("a", "small copy");
  const std::string c = dir.write("c", "small copy");
  const std::string d = dir.write("d", std::string(200000, 'd'));
  const std::string e = dir.write("e", std::string(200000, 'd'));
  RecordingProgress progress;
  SearchOptions options;
  options.threads = 1;  // the group of a and c is compared before the group of d and e
  options.after_block = [&](std::string_view path, std::int64_t) {
    if (path == d) ::unlink(c.c_str());
  };
  const SearchOutcome out = run_search(PackedLines({a, c, d, e}), options, progress, russian_texts());
  ASSERT_EQ(out.end, SearchEnd::single_pair);
  EXPECT_EQ(out.pair_earlier, d);
  EXPECT_EQ(out.pair_later, e);
}

TEST(Engine, FilesOfAFolderReplacedDuringTheComparisonGetNoRow) {
  // The folder is replaced after the first of its files was read: the new folder holds copies of
  // the same names and bytes, but they are not the files the search looked up.
  TempDir dir;
  const std::string a = dir.write("f/a", "pair in a folder that is replaced");
  const std::string b = dir.write("f/b", "pair in a folder that is replaced");
  const std::string c = dir.write("g/c", "pair that stays");
  const std::string d = dir.write("g/d", "pair that stays");
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    RecordingProgress progress;
    SearchOptions options;
    options.threads = threads;
    std::atomic<bool> replaced{false};
    options.after_block = [&](std::string_view path, std::int64_t) {
      if (path != a || replaced.exchange(true)) return;
      ASSERT_EQ(std::rename((dir / "f").c_str(), (dir / "old f").c_str()), 0);
      dir.write("f/a", "pair in a folder that is replaced");
      dir.write("f/b", "pair in a folder that is replaced");
    };
    const SearchOutcome out = run_search(PackedLines({a, b, c, d}), options, progress, russian_texts());
    EXPECT_TRUE(replaced);
    // The new files' signatures are equal, so there are two candidate pairs and rows.
    ASSERT_EQ(out.end, SearchEnd::rows);
    EXPECT_EQ(out.rows, (std::vector<std::string>{d, c}));
    std::filesystem::remove_all(dir / "f");
    ASSERT_EQ(std::rename((dir / "old f").c_str(), (dir / "f").c_str()), 0);
  }
}

// The walk that made the list looked its files up; what changed since is seen all the same: a
// file rewritten or deleted after the look-up equals nothing.
TEST(Engine, FilesThatChangedSinceTheWalkLookedThemUpEqualNothing) {
  TempDir dir;
  for (const std::size_t size : {std::size_t{40}, std::size_t{250000}}) {  // read whole at once, in rounds
    SCOPED_TRACE(size);
    const std::string bytes(size, 'z');
    const std::string a = dir.write("a", bytes);
    const std::string b = dir.write("b", bytes);
    const std::string c = dir.write("c", bytes);
    const std::string d = dir.write("d", bytes);
    set_file_time(b, kTime);
    const std::vector<std::string> lines = {a, b, c, d};
    ListedStatuses statuses = looked_up(lines);
    std::string other = bytes;
    other[size / 2] = 'y';
    dir.write("b", other);  // the same size, other bytes, its time kept
    set_file_time(b, kTime);
    ASSERT_EQ(::unlink(c.c_str()), 0);
    RecordingProgress progress;
    SearchOptions options;
    options.listed = &statuses;
    const SearchOutcome out = run_search(PackedLines(lines), options, progress, russian_texts());
    // The long files' signatures (their first 255 bytes) still agree: three candidate pairs.
    const std::vector<std::string> shown = out.end == SearchEnd::single_pair
                                               ? std::vector<std::string>{out.pair_earlier, out.pair_later}
                                               : out.rows;
    if (size < 255) {
      EXPECT_EQ(out.end, SearchEnd::single_pair);
      EXPECT_EQ(shown, (std::vector<std::string>{a, d}));
    } else {
      EXPECT_EQ(out.end, SearchEnd::rows);
      EXPECT_EQ(shown, (std::vector<std::string>{d, a}));  // rows: the later file of the pair first
    }
    EXPECT_TRUE(statuses.empty());  // taken and freed by the search
  }
}

// ---- What the search shows --------------------------------------------------------------------

// The action and detail lines in the order they were set.
class LineLog : public RecordingProgress {
 public:
  void set_action(const std::string& text) override {
    RecordingProgress::set_action(text);
    lines.push_back({true, text});
  }
  void set_detail(const std::string& text) override {
    RecordingProgress::set_detail(text);
    lines.push_back({false, text});
  }
  struct Line {
    bool action;
    std::string text;
  };
  std::vector<Line> lines;
};

// "1,5 Кб" and the like back to bytes (to the precision shown).
double bytes_of(const std::string& size) {
  std::string number = size.substr(0, size.find(' '));
  std::replace(number.begin(), number.end(), ',', '.');
  double value = std::stod(number);
  if (size.ends_with("Кб")) value *= 1024;
  if (size.ends_with("Мб")) value *= 1024.0 * 1024;
  return value;
}

// Files of one size: the stages show themselves in the order of the search's steps, the count of
// files left runs from N down to 1 with the file being checked beside it, and the memory figure
// grows from the first file loaded to the text of all the records.
TEST(Engine, TheStagesShowThemselvesInOrderOnFilesOfOneSize) {
  TempDir dir;
  constexpr int kFiles = 2000;
  std::vector<std::string> lines;
  std::size_t path_bytes = 0;
  for (int k = 0; k < kFiles; ++k) {
    // One signature ("head" up to the empty line), other bytes after it; the last two are copies.
    char body[16];
    std::snprintf(body, sizeof body, "%06d", std::min(k, kFiles - 2));
    lines.push_back(dir.write("d" + std::to_string(k % 7) + "/f" + std::to_string(k),
                              "head\n\nbody " + std::string(body)));
    path_bytes += lines.back().size();
  }
  const auto text = [](T n) { return russian_texts().text(n); };
  const std::vector<T> stages = {T::LoadingReferences, T::LoadingFiles,   T::SearchingCopies,
                                 T::WritingCopyList,   T::CheckingCopies, T::PreparingCopies};
  const auto stage_of = [&](const std::string& action) -> std::optional<T> {
    for (const T n : stages) {
      if (action.starts_with(text(n))) return n;
    }
    return std::nullopt;
  };
  for (const bool byte_mode : {false, true}) {
    SCOPED_TRACE(byte_mode ? "byte mode" : "block mode");
    LineLog log;
    SearchOptions options;
    options.show_memory_use = true;
    options.byte_mode = byte_mode;
    options.threads = 2;
    // Slow enough for the window to see several figures of each stage.
    options.after_look_up = [](std::string_view) { ::usleep(100); };
    options.after_block = [](std::string_view, std::int64_t) { ::usleep(100); };
    const SearchOutcome out = run_search(PackedLines(lines), options, log, russian_texts());
    ASSERT_EQ(out.end, SearchEnd::single_pair);

    std::vector<T> seen;
    std::vector<std::string> countdown, memory;
    std::optional<T> stage;
    for (const LineLog::Line& line : log.lines) {
      if (line.action) {
        stage = stage_of(line.text);
        if (stage && (seen.empty() || seen.back() != *stage)) seen.push_back(*stage);
        if (stage == T::SearchingCopies) countdown.push_back(line.text);
      } else if (stage == T::SearchingCopies) {
        EXPECT_TRUE(line.text.starts_with(text(T::CheckingFile) + " f")) << line.text;
      } else if (stage == T::LoadingFiles && !line.text.empty()) {
        const std::string from = text(T::TakenForSearch) + "   ";
        const std::string to = "   " + text(T::MemoryLoading);
        ASSERT_TRUE(line.text.starts_with(from) && line.text.find(to) != std::string::npos) << line.text;
        memory.push_back(line.text.substr(from.size(), line.text.find(to) - from.size()));
      }
    }
    EXPECT_EQ(seen, (std::vector<T>{T::LoadingReferences, T::LoadingFiles, T::SearchingCopies,
                                    T::WritingCopyList, T::CheckingCopies}));
    // From N to 1, never rising, and several figures between.
    const auto left = [&](const std::string& action) {
      return std::stoi(action.substr(text(T::SearchingCopies).size() + 1));
    };
    ASSERT_GE(countdown.size(), 3u);
    EXPECT_EQ(countdown.front(), text(T::SearchingCopies) + " 2000 " + text(T::OfWord) + " 2000]");
    EXPECT_EQ(countdown.back(), text(T::SearchingCopies) + " 1 " + text(T::OfWord) + " 2000]");
    for (std::size_t k = 1; k < countdown.size(); ++k) EXPECT_LE(left(countdown[k]), left(countdown[k - 1]));
    EXPECT_GT(std::set<std::string>(countdown.begin(), countdown.end()).size(), 2u);
    // The memory figure grows from the first records to the text of all of them.
    ASSERT_GE(memory.size(), 2u);
    for (std::size_t k = 1; k < memory.size(); ++k) EXPECT_GE(bytes_of(memory[k]), bytes_of(memory[k - 1]));
    EXPECT_LT(bytes_of(memory.front()), bytes_of(memory.back()));
    EXPECT_EQ(memory.back(),
              vr::size_text(static_cast<std::int64_t>(path_bytes), size_units(russian_texts())));
  }
}

// ---- Stops ----------------------------------------------------------------------------------

TEST(Engine, AStopEndsEachStage) {
  TempDir dir;
  const std::string a = dir.write("a", "copy");
  const std::string b = dir.write("b", "copy");
  const std::string c = dir.write("c", "c-copy");
  const std::string d = dir.write("d", "c-copy");
  const std::string e = dir.write("e", "e-one\r\n");
  const std::string f = dir.write("f", "e-two\r\n");  // same size as e, other signature
  const std::vector<std::string> pairs = {a, b, c, d};
  const std::vector<std::string> differing = {e, f};
  // Compared on past their first bytes.
  const std::string large(300000, 'L');
  const std::vector<std::string> large_pair = {dir.write("l1", large), dir.write("l2", large)};
  struct Case {
    const char* stage;
    T action;  // the stage's action text
    std::vector<std::string> lines;
    bool byte_mode;
    SearchEnd end;
  };
  const std::vector<Case> cases = {
      {"size", T::LoadingFiles, pairs, false, SearchEnd::stopped_before_rows},
      {"contents, files left", T::SearchingCopies, differing, false, SearchEnd::stopped_before_rows},
      {"contents, copies checked on", T::CheckingCopies, large_pair, false, SearchEnd::stopped_before_rows},
      {"contents, byte mode", T::ByteChecking, large_pair, true, SearchEnd::stopped_before_rows},
      {"row order", T::PreparingCopies, pairs, false, SearchEnd::stopped_in_rows},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stage);
    RecordingProgress progress;
    const std::string prefix = russian_texts().text(k.action);
    ASSERT_FALSE(prefix.empty());
    int at_stop = -1;
    progress.stop_when = [&](const RecordingProgress& p) {
      if (!p.action_begins_with(prefix)) return false;
      at_stop = p.gauge();
      return true;
    };
    SearchOptions options;
    options.byte_mode = k.byte_mode;
    const SearchOutcome out = run_search(PackedLines(k.lines), options, progress, russian_texts());
    EXPECT_EQ(out.end, k.end);
    EXPECT_TRUE(out.rows.empty());
    EXPECT_GE(at_stop, 0);
    // The gauge is not filled by the stop: it stays where the stage had brought it (the size and
    // contents stages show once more what their workers did before the stop reached them).
    if (k.action == T::SearchingCopies) {
      EXPECT_LT(progress.gauge(), 100);
    } else if (k.action == T::PreparingCopies) {
      EXPECT_EQ(progress.gauge(), at_stop);
    }
  }
}

// io_uring rings the process holds open.
int open_rings() {
  int rings = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error).string() == "anon_inode:[io_uring]") ++rings;
  }
  return rings;
}

// The files are small, so they are read many at a time through the workers' rings; the rings end
// with the search.
TEST(Engine, AStopLandsInsideOneLargeGroupOfEqualSize) {
  TempDir dir;
  std::vector<std::string> lines;
  for (int k = 0; k < 3000; ++k) {
    lines.push_back(dir.write("f" + std::to_string(k), "fifteen bytes " + std::to_string(k % 10)));
  }
  bool rings_usable = false;
  std::thread([&] { rings_usable = read_whole({}); }).join();
  const int rings_before = open_rings();
  std::atomic<int> read{0};
  std::mutex mutex;
  int most_rings = 0;
  SearchOptions options;
  options.threads = 4;
  options.after_block = [&](std::string_view, std::int64_t) {
    ++read;
    {
      const std::lock_guard lock(mutex);
      most_rings = std::max(most_rings, open_rings());
    }
    ::usleep(500);  // 3000 files take at least 0.375 s on four workers
  };
  RecordingProgress progress;
  const std::string comparing = russian_texts().text(T::SearchingCopies);
  // Yields counted once the first files were read, so the stop comes while batches are read.
  int yields_in_comparison = 0;
  progress.stop_when = [&](const RecordingProgress& p) {
    return p.action_begins_with(comparing) && read.load() > 0 && ++yields_in_comparison == 4;
  };
  const SearchOutcome out = run_search(PackedLines(lines), options, progress, russian_texts());
  EXPECT_EQ(out.end, SearchEnd::stopped_before_rows);
  EXPECT_EQ(yields_in_comparison, 4);
  EXPECT_LT(read.load(), 3000);
  if (rings_usable) {
    EXPECT_GT(most_rings, rings_before);
  }
  EXPECT_EQ(open_rings(), rings_before);
}

// Descriptors of files the process holds open.
int open_files() {
  int files = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::read_symlink(fd.path(), error), error)) ++files;
  }
  return files;
}

// Files of a large group read one by one are held open from one pass to the next (those read
// many at a time through the ring are not); a stop in either pass closes every one of them.
TEST(Engine, AStopInsideTheComparisonOfManyFilesOfOneSizeLeavesNoneOpen) {
  TempDir dir;
  std::vector<std::string> lines;
  const std::string bytes = "line\n\r" + std::string(20000, 'n');  // the signature ends at once
  for (int k = 0; k < 400; ++k) lines.push_back(dir.write("f" + std::to_string(k), bytes));
  struct Case {
    bool through_ring;
    int stop_after;  // blocks: two a file in the first pass (its head and its tail), one in the second
    bool held_open;  // files are seen open while it runs
  };
  for (const Case c :
       {Case{false, 50, true}, Case{false, 1000, true}, Case{true, 50, false}, Case{true, 1000, true}}) {
    SCOPED_TRACE(std::string(c.through_ring ? "through the ring" : "one by one") + ", stop after " +
                 std::to_string(c.stop_after) + " blocks");
    const int before = open_files();
    std::atomic<int> blocks{0};
    std::atomic<int> most_open{0};
    SearchOptions options;
    options.threads = 2;
    options.whole_reads = c.through_ring;
    options.after_block = [&](std::string_view, std::int64_t) {
      if (++blocks % 25 == 0) most_open = std::max(most_open.load(), open_files());
      ::usleep(200);
    };
    RecordingProgress progress;
    progress.stop_when = [&](const RecordingProgress&) { return blocks.load() >= c.stop_after; };
    const SearchOutcome out = run_search(PackedLines(lines), options, progress, russian_texts());
    EXPECT_EQ(out.end, SearchEnd::stopped_before_rows);
    EXPECT_LT(blocks.load(), 1200);
    EXPECT_EQ(most_open.load() > before, c.held_open);
    EXPECT_EQ(open_files(), before);
  }
}

// A search with little work keeps its reads off the calling thread (a long read must not hold up
// the window) and on one worker; with workers set, they share the reading.
TEST(Engine, ASmallSearchReadsOnOneWorker) {
  TempDir dir;
  std::vector<std::string> lines;
  for (int k = 0; k < 40; ++k)
    lines.push_back(dir.write("f" + std::to_string(k), std::string(200000, 'a' + k % 4)));
  for (const unsigned threads : {0u, 4u}) {
    SCOPED_TRACE(threads);
    std::mutex mutex;
    std::set<std::thread::id> readers;
    SearchOptions options;
    options.threads = threads;
    options.after_block = [&](std::string_view, std::int64_t) {
      ::usleep(100);
      std::lock_guard lock(mutex);
      readers.insert(std::this_thread::get_id());
    };
    RecordingProgress progress;
    const SearchOutcome out = run_search(PackedLines(lines), options, progress, russian_texts());
    EXPECT_EQ(out.end, SearchEnd::rows);
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u);
    if (threads == 0) {
      EXPECT_EQ(readers.size(), 1u);
    } else {
      EXPECT_LE(readers.size(), threads);
    }
  }
}

// ---- Against the literal search ---------------------------------------------------------------

// A small tree of files drawn from a few families of contents of one size each (so sizes,
// signatures and bytes often agree), with hard links, a symbolic link, FIFOs, a folder, missing and
// relative paths, and a few file times.
class GeneratedTree {
 public:
  explicit GeneratedTree(std::mt19937& rng) : rng_(rng) {
    const std::vector<std::vector<std::string>> families = {
        {"", "a", "b"},
        {"line\r\n\r\nAAAA", "line\r\n\r\nBBBB"},  // equal signature, differ at the end
        {std::string(49, '=') + "same head, tail 1", std::string(49, '=') + "same head, tail 2"},
        {std::string(300, 'x') + "1", std::string(300, 'x') + "2"},  // lines cut at 255
        {"lone\rCR", "lon\reCR"},                                    // a lone CR is dropped
        {"stop\r\n\x1a"
         "after1",
         "stop\r\n\x1a"
         "after2"},
        {"lf only\nlast A", "lf only\nlast B"},
        {"\r\nfirst empty", "\r\nfirst emptx"},
        // Long files, compared in a head, a tail and the rest when their group is large: one
        // without an empty line (its signature goes to the end), one whose signature ends past
        // the shortest head, each changed in the middle or at the end.
        long_family(std::string(20000, 'q'), {12000, 19999}),
        long_family(std::string(6000, 'w') + "\n\r" + std::string(14000, 'e'), {3000, 12000, 19999}),
    };
    std::vector<std::string> contents;
    const int chosen = 1 + static_cast<int>(rng_() % 3);
    for (int k = 0; k < chosen; ++k) {
      const auto& family = families[rng_() % families.size()];
      contents.insert(contents.end(), family.begin(), family.end());
    }
    const std::vector<std::string> folders = {"d1/", "d1/d2/", "d3/", ""};
    const std::vector<std::string> kinds = {".lnk", ".LNK", ".lnk", ".ico", ".txt", ""};
    const int files = 4 + static_cast<int>(rng_() % 12);
    for (int k = 0; k < files; ++k) {
      const std::string name =
          folders[rng_() % folders.size()] + "f" + std::to_string(k) + kinds[rng_() % kinds.size()];
      const std::string path = dir_.write(name, contents[rng_() % contents.size()]);
      const std::int64_t offsets[] = {0, 0, 2, 10};
      set_file_time(path, kTime + offsets[rng_() % 4]);
      paths_.push_back(path);
    }
    add_specials();
  }

  // The bytes, and the bytes changed at each of the places.
  static std::vector<std::string> long_family(std::string bytes, const std::vector<std::size_t>& places) {
    for (std::size_t k = 0; k < bytes.size(); k += 61) bytes[k] = '\n';
    std::vector<std::string> family = {bytes};
    for (std::size_t at : places) {
      std::string changed = bytes;
      changed[at] = '#';
      family.push_back(changed);
    }
    return family;
  }

  // A file list: picks from the paths, some repeated, sometimes whole runs listed again.
  std::vector<std::string> file_list() {
    std::vector<std::string> lines;
    const int length = 2 + static_cast<int>(rng_() % 14);
    for (int k = 0; k < length; ++k) {
      if (!lines.empty() && rng_() % 4 == 0) {
        lines.push_back(lines[rng_() % lines.size()]);
      } else {
        lines.push_back(paths_[rng_() % paths_.size()]);
      }
    }
    switch (rng_() % 8) {
      case 0: {  // the whole list added again
        const auto copy = lines;
        lines.insert(lines.end(), copy.begin(), copy.end());
        break;
      }
      case 1: {  // a later part added again
        const auto from = lines.begin() + static_cast<std::ptrdiff_t>(rng_() % lines.size());
        const std::vector<std::string> part(from, lines.end());
        lines.insert(lines.end(), part.begin(), part.end());
        break;
      }
      case 2:
        if (rng_() % 4 == 0) lines.push_back("");
        break;
      default:
        break;
    }
    return lines;
  }

 private:
  void add_specials() {
    for (const char* name : {"hard1.lnk", "hard2"}) {
      const std::string hard = dir_ / name;
      if (::link(paths_[rng_() % paths_.size()].c_str(), hard.c_str()) == 0) paths_.push_back(hard);
    }
    const std::string sym = dir_ / "sym";
    if (::symlink(paths_[rng_() % paths_.size()].c_str(), sym.c_str()) == 0) paths_.push_back(sym);
    for (const char* name : {"fifo1", "fifo2"}) {
      const std::string fifo = dir_ / name;
      if (::mkfifo(fifo.c_str(), 0600) == 0) paths_.push_back(fifo);
    }
    paths_.push_back(dir_.mkdir("folder"));
    paths_.push_back(dir_ / "missing");
    paths_.push_back("relative/missing");
    paths_.push_back("");
  }

  std::mt19937& rng_;
  TempDir dir_;
  std::vector<std::string> paths_;
};

void expect_like_oracle(const std::vector<std::string>& lines, bool byte_mode, unsigned threads,
                        Reading reading = Reading::usual) {
  const char* how[] = {"", ", each file read by itself", ", in passes", ", looked up before"};
  SCOPED_TRACE("threads " + std::to_string(threads) + how[static_cast<int>(reading)]);
  const test::OracleOutcome expected = test::oracle_search(lines, byte_mode);
  const SearchOutcome out = search(lines, byte_mode, threads, reading);
  ASSERT_EQ(out.end, expected.end);
  EXPECT_EQ(out.pair_earlier, expected.pair_earlier);
  EXPECT_EQ(out.pair_later, expected.pair_later);
  EXPECT_EQ(out.rows, expected.rows);
  EXPECT_EQ(out.marks, expected.marks);
  EXPECT_EQ(out.limit_hit, expected.limit_hit);
  EXPECT_EQ(out.any_confirmed, expected.any_confirmed);
  if (out.confirmed_pairs_exact) {
    EXPECT_EQ(out.confirmed_pairs, expected.confirmed_pairs);
  } else {
    EXPECT_LE(out.confirmed_pairs, expected.confirmed_pairs);
  }
  const bool counted = out.end != SearchEnd::none_exist && out.end != SearchEnd::no_candidates;
  if (!counted) return;
  if (out.candidate_pairs_exact) {
    EXPECT_EQ(out.candidate_pairs, expected.candidate_pairs);
  } else {
    EXPECT_GE(out.candidate_pairs, 2u);
    EXPECT_LE(out.candidate_pairs, expected.candidate_pairs);
  }
}

TEST(Engine, GivesTheResultsOfTheLiteralSearchOnGeneratedLists) {
  int rows_seen = 0, singles_seen = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    GeneratedTree tree(rng);
    for (int list = 0; list < 4; ++list) {
      const std::vector<std::string> lines = tree.file_list();
      SCOPED_TRACE(std::string("seed ")
                       .append(std::to_string(seed))
                       .append(", list ")
                       .append(std::to_string(list))
                       .append(":\n") +
                   dump(lines));
      const bool byte_mode = list % 2 == 1;
      expect_like_oracle(lines, byte_mode, 1);
      expect_like_oracle(lines, byte_mode, 4);
      expect_like_oracle(lines, byte_mode, 0);
      expect_like_oracle(lines, byte_mode, 4, Reading::each_by_itself);
      expect_like_oracle(lines, byte_mode, 1, Reading::in_passes);
      expect_like_oracle(lines, byte_mode, 4, Reading::in_passes);
      expect_like_oracle(lines, byte_mode, 2, Reading::looked_up_before);
      const SearchEnd end = test::oracle_search(lines, byte_mode).end;
      rows_seen += end == SearchEnd::rows;
      singles_seen += end == SearchEnd::single_pair;
    }
  }
  // The generator must reach the interesting endings, or the comparison proves little.
  EXPECT_GT(rows_seen, 100);
  EXPECT_GT(singles_seen, 10);
}

}  // namespace
}  // namespace vr::search
