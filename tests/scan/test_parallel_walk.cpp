// The walk with folders listed ahead by several threads against the walk that lists each folder
// in its turn on one thread: the same files in the same order, the same counts, the same deposits
// and the same numbered store, on generated trees with junk files and the store inside the tree.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "junk/junk_store.h"
#include "scan/walk.h"
#include "scan_test_support.h"
#include "temp_dir.h"

using vr::scan::walk;
using vr::scan::WalkOutcome;
using vr::scan::WalkRules;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

// A reproducible tree: nested folders (one level of three hundred folders, each with one more
// inside), names that sort by case, brackets and non-ASCII letters, junk, excluded and taken files.
void make_random_tree(const TempDir& dir, unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> stems = {"a", "B", "b", "[b]", "Ärger", "ärger", "~x", "c.d", "Z", "m_1"};
  const std::vector<std::string> extensions = {".tmp", ".TMP", ".txt", ".mp3", ".doc", ".~pas", ".~1", ""};
  std::vector<std::string> folders = {""};
  for (int k = 0; k < 120; ++k) {
    const std::string& parent = folders[pick(folders.size())];
    if (std::count(parent.begin(), parent.end(), '/') >= 4) continue;
    const std::string folder = parent + stems[pick(stems.size())] + std::to_string(k) + "/";
    dir.mkdir(folder);
    folders.push_back(folder);
  }
  for (int k = 0; k < 300; ++k) {
    const std::string folder = "wide/w" + std::to_string(k) + "/";
    dir.write(folder + "in/f" + std::to_string(k % 7) + extensions[k % extensions.size()], "w");
    folders.push_back(folder);
  }
  for (int k = 0; k < 1500; ++k) {
    const std::string name =
        stems[pick(stems.size())] + std::to_string(pick(50)) + extensions[pick(extensions.size())];
    dir.write(folders[pick(folders.size())] + name, std::to_string(k));
  }
}

struct WalkRecord {
  WalkOutcome outcome;
  std::vector<std::string> files;     // below the tree
  std::vector<std::string> deposits;  // folder|name, below the tree
  std::vector<std::string> stored;    // index number, source path below the tree, stored bytes
};

std::string below(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : "outside:" + path;
}

// Walks a tree that holds the program's work folder (and so the junk store) near its top, with
// real deposits, as create list does.
WalkRecord walk_tree(const TempDir& dir, unsigned threads) {
  const std::string work = dir.mkdir("0work");
  dir.mkdir("0work/Restored");
  vr::junk::JunkStore store(work);
  WalkRules rules;
  rules.junk_masks = {{"*.tmp", true}, {"~*.*", true}, {"*.~*", true}, {"*.bak", false}};
  rules.excluded_masks = {{"*.txt", true}};
  rules.mask_box = "*.*";
  rules.threads = threads;
  rules.deposit_folders = {work, store.folder()};
  vr::scan::test::RecordingProgress progress;
  WalkRecord record;
  record.outcome = walk(dir.path(), rules, progress, [&](const std::string& folder, const std::string& name) {
    record.deposits.push_back(below(folder, dir.path()) + "|" + name);
    store.deposit(folder, name);
  });
  for (std::size_t k = 0; k < record.outcome.files.size(); ++k)
    record.files.push_back(below(std::string(record.outcome.files[k]), dir.path()));
  for (const auto& entry : store.list_entries()) {
    record.stored.push_back(std::to_string(entry.number) + " " + below(entry.source_path, dir.path()) + " " +
                            read_file(store.copy_path(entry.number)));
  }
  return record;
}

}  // namespace

TEST(ParallelWalk, SameResultsAsTheWalkInTurn) {
  for (const unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    TempDir in_turn_tree;
    make_random_tree(in_turn_tree, seed);
    const WalkRecord in_turn = walk_tree(in_turn_tree, 1);
    ASSERT_GT(in_turn.outcome.files.size(), 500u);
    ASSERT_GT(in_turn.deposits.size(), 100u);
    // The store's files and index were written during the walk, in the tree: they are listed.
    EXPECT_NE(std::find(in_turn.files.begin(), in_turn.files.end(), "/0work/Restored/0000"),
              in_turn.files.end());
    // 0: workers join as folders become known.
    for (const unsigned threads : {0u, 3u, 15u}) {
      SCOPED_TRACE(threads);
      TempDir tree;
      make_random_tree(tree, seed);
      const WalkRecord ahead = walk_tree(tree, threads);
      EXPECT_EQ(ahead.files, in_turn.files);
      EXPECT_EQ(ahead.outcome.folder_count, in_turn.outcome.folder_count);
      EXPECT_EQ(ahead.outcome.untaken, in_turn.outcome.untaken);
      EXPECT_EQ(ahead.outcome.left_alone, in_turn.outcome.left_alone);
      EXPECT_EQ(ahead.deposits, in_turn.deposits);
      EXPECT_EQ(ahead.stored, in_turn.stored);
    }
  }
}

// Each folder listed ahead is held open until its turn: with many threads and a low descriptor
// limit, the walk must still open every folder.
TEST(ParallelWalk, ManyThreadsUnderALowDescriptorLimitWalkEveryFolder) {
  TempDir in_turn_tree;
  make_random_tree(in_turn_tree, 3);
  const WalkRecord in_turn = walk_tree(in_turn_tree, 1);
  TempDir tree;
  make_random_tree(tree, 3);
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit low = before;
  low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 128);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const WalkRecord ahead = walk_tree(tree, 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(ahead.outcome.untaken, in_turn.outcome.untaken);
  EXPECT_EQ(ahead.outcome.folder_count, in_turn.outcome.folder_count);
  EXPECT_EQ(ahead.files, in_turn.files);
  EXPECT_EQ(ahead.stored, in_turn.stored);
}
