// Mirror removal counted pair by pair, checked against the literal walk over the candidate list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "search/mirror_pairs.h"

namespace vr::search {
namespace {

// A file table over path texts alone: every text names a file, inode_of[text] says which.
FileTable table_of(const PackedLines& lines, const std::map<std::string, int>& inode_of) {
  FileTable table;
  table.lines = &lines;
  std::map<std::string, FileId> ids;
  for (Position k = 0; k < lines.size(); ++k) {
    auto [it, inserted] = ids.try_emplace(std::string(lines[k]), static_cast<FileId>(table.files.size()));
    if (inserted) {
      FileEntry e;
      e.first = k;
      e.listed = 1;
      e.exists = e.regular = true;
      e.device = 1;
      e.inode = static_cast<std::uint64_t>(inode_of.at(std::string(lines[k])));
      table.files.push_back(e);
      continue;
    }
    FileEntry& e = table.files[it->second];
    if (e.listed == 1) {
      e.repeat = static_cast<std::uint32_t>(table.repeats.size());
      table.repeats.push_back({e.first});
    }
    table.repeats[e.repeat].push_back(k);
    ++e.listed;
  }
  table.existing_lines = lines.size();
  return table;
}

struct LiteralEntry {
  std::string a, b;
  Position outer, inner;
};

// Candidates of all records against all (every text agrees with every other), then mirror removal
// exactly as the walk does it: each entry still there erases the first entry that mirrors it.
std::vector<LiteralEntry> literal_left(const std::vector<std::string>& lines) {
  std::vector<LiteralEntry> list;
  for (Position i = 0; i < lines.size(); ++i) {
    for (Position j = 0; j < lines.size(); ++j) {
      if (lines[i] != lines[j]) list.push_back({lines[j], lines[i], i, j});
    }
  }
  for (std::size_t g = 0; g < list.size(); ++g) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].a == list[g].b && list[k].b == list[g].a) {
        list[k].a.clear();
        list[k].b.clear();
        break;
      }
    }
  }
  std::erase_if(list, [](const LiteralEntry& e) { return e.a.empty(); });
  return list;
}

std::vector<std::string> lines_of(const std::string& pattern) {
  std::vector<std::string> lines;
  for (char c : pattern) lines.push_back(std::string("/") + c);
  return lines;
}

TEST(MirrorPairs, TwoPathsLeaveWhatTheLiteralWalkLeavesForEveryListingPattern) {
  for (int length = 2; length <= 10; ++length) {
    for (int bits = 0; bits < (1 << length); ++bits) {
      std::string pattern;
      for (int k = 0; k < length; ++k) pattern += (bits >> k & 1) ? 't' : 's';
      if (pattern.find('s') == std::string::npos || pattern.find('t') == std::string::npos) continue;
      SCOPED_TRACE(pattern);
      const auto lines = lines_of(pattern);
      const PackedLines packed(lines);
      const FileTable table = table_of(packed, {{"/s", 1}, {"/t", 2}});
      const auto expected = literal_left(lines);

      const PairSurvivors left = mirror_survivors(table, 0, 1);
      ASSERT_EQ(left.count, expected.size());
      EXPECT_EQ(left.first.outer, expected[0].outer);
      EXPECT_EQ(left.first.inner, expected[0].inner);
      EXPECT_EQ(table.path(left.first.a), expected[0].a);
      EXPECT_EQ(table.path(left.first.b), expected[0].b);
      EXPECT_EQ(mirror_survivors(table, 1, 0).count, expected.size());

      // Plain: every entry whose B is the earlier-listed path survives, nothing else.
      const std::string& earlier = lines[0];
      const std::size_t with_earlier_b = static_cast<std::size_t>(std::count_if(
          expected.begin(), expected.end(), [&](const LiteralEntry& e) { return e.b == earlier; }));
      const std::size_t u = table.files[0].listed, v = table.files[1].listed;
      EXPECT_EQ(survives_plainly(table, 0, 1), expected.size() == u * v && with_earlier_b == u * v);
    }
  }
}

// Literal outcome for a class of copies: entries left, those between different files, and the row
// order (first occurrence in A, B, A, B ... of the confirmed entries).
struct LiteralClass {
  std::uint64_t candidates = 0;
  std::uint64_t confirmed = 0;
  std::vector<std::string> rows;
};

LiteralClass literal_class(const std::vector<std::string>& lines,
                           const std::map<std::string, int>& inode_of) {
  LiteralClass out;
  for (const LiteralEntry& e : literal_left(lines)) {
    ++out.candidates;
    if (inode_of.at(e.a) == inode_of.at(e.b)) continue;
    ++out.confirmed;
    for (const std::string* p : {&e.a, &e.b}) {
      if (std::find(out.rows.begin(), out.rows.end(), *p) == out.rows.end()) out.rows.push_back(*p);
    }
  }
  return out;
}

void expect_class_like_literal(const std::vector<std::string>& lines,
                               const std::map<std::string, int>& inode_of) {
  const PackedLines packed(lines);
  const FileTable table = table_of(packed, inode_of);
  Group members(table.files.size());
  for (FileId id = 0; id < members.size(); ++id) members[id] = id;
  std::vector<RowKey> keys;
  const ClassPairs counted = count_class_pairs(table, members, true, &keys);
  const LiteralClass expected = literal_class(lines, inode_of);
  EXPECT_EQ(counted.candidates, expected.candidates);
  EXPECT_EQ(counted.confirmed, expected.confirmed);
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> rows;
  for (const RowKey& key : keys) rows.emplace_back(table.path(key.file));
  EXPECT_EQ(rows, expected.rows);
}

TEST(MirrorPairs, ClassesCountPairsAndOrderRowsLikeTheLiteralWalk) {
  struct Case {
    std::string pattern;
    std::map<char, int> inode;  // paths not named here name files of their own
  };
  const std::vector<Case> cases = {
      {"abc", {}},     // listed once: rows b, a, c
      {"abcabc", {}},  // the list added twice: in step
      {"abcbc", {}},   // a later part added again
      {"abac", {}},    // a repeated between others
      {"aab", {}},
      {"abcd", {{'a', 1}, {'b', 1}}},  // a and b name one file: never a confirmed pair
      {"abab", {{'a', 1}, {'b', 1}}},  // only one file: no rows
      {"cabac", {{'a', 1}, {'c', 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::map<std::string, int> inode_of;
    for (char ch : c.pattern) {
      const auto it = c.inode.find(ch);
      inode_of[std::string("/") + ch] = it != c.inode.end() ? it->second : 100 + ch;
    }
    expect_class_like_literal(lines_of(c.pattern), inode_of);
  }
}

TEST(MirrorPairs, RandomListingsOfSeveralPathsMatchTheLiteralWalk) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 600; ++round) {
    const int paths = 2 + static_cast<int>(rng() % 4);
    const int length = paths + static_cast<int>(rng() % 9);
    std::string pattern;
    for (int k = 0; k < paths; ++k) pattern += static_cast<char>('a' + k);
    while (static_cast<int>(pattern.size()) < length) pattern += static_cast<char>('a' + rng() % paths);
    std::shuffle(pattern.begin(), pattern.end(), rng);
    if (round % 5 == 0) pattern += pattern;  // added twice
    std::map<std::string, int> inode_of;
    for (int k = 0; k < paths; ++k)
      inode_of[std::string("/") + static_cast<char>('a' + k)] = static_cast<int>(rng() % 3);
    SCOPED_TRACE(pattern);
    expect_class_like_literal(lines_of(pattern), inode_of);
  }
}

}  // namespace
}  // namespace vr::search
