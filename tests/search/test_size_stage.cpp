// The file records: one entry per distinct line of the file list, looked up once.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "search/size_stage.h"
#include "search_support.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;
using vr::test::TempDir;

// What the table must hold: the distinct lines in order of first appearance, each with every
// position it is listed at.
struct Expected {
  std::vector<std::string> lines;
  std::vector<std::vector<Position>> positions;
};

Expected distinct_lines(const std::vector<std::string>& list) {
  Expected out;
  std::map<std::string, std::size_t> index;
  for (Position k = 0; k < list.size(); ++k) {
    const auto [it, added] = index.emplace(list[k], out.lines.size());
    if (added) {
      out.lines.push_back(list[k]);
      out.positions.emplace_back();
    }
    out.positions[it->second].push_back(k);
  }
  return out;
}

// Many lines, most of them repeated somewhere: real files, missing absolute paths and lines
// that are no absolute path, some differing only in their last byte or their length.
std::vector<std::string> repetitive_list(const TempDir& dir, std::size_t count, unsigned seed) {
  std::vector<std::string> names;
  names.reserve(30243);
  for (int k = 0; k < 40; ++k) names.push_back(dir.write("f" + std::to_string(k), std::string(k % 7, 'x')));
  for (int k = 0; k < 30000; ++k)
    names.push_back("/vr-none-" + std::to_string(k % 1000) + "/n" + std::to_string(k));
  for (int k = 0; k < 200; ++k) names.push_back("relative/" + std::to_string(k));
  names.push_back("");
  names.push_back(names[40] + "x");
  names.push_back(names[40].substr(0, names[40].size() - 1));
  std::mt19937 rng(seed);
  std::vector<std::string> list;
  list.reserve(count);
  for (std::size_t k = 0; k < count; ++k) list.push_back(names[rng() % names.size()]);
  return list;
}

TEST(FileRecords, EachDistinctLineOnceInOrderOfFirstAppearanceWithEveryPosition) {
  TempDir dir;
  // One shard, one shard per thread, and more shards than threads.
  const struct {
    std::size_t lines;
    unsigned threads;
  } cases[] = {{500, 1}, {5000, 4}, {150000, 1}, {150000, 3}, {150000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, threads " + std::to_string(c.threads));
    const std::vector<std::string> list = repetitive_list(dir, c.lines, static_cast<unsigned>(c.lines));
    const Expected expected = distinct_lines(list);
    RecordingProgress progress;
    SearchOptions options;
    options.threads = c.threads;
    SearchContext context(progress, russian_texts(), options);
    const PackedLines packed(list);
    const SizeGroups sized = group_by_size(packed, context);
    ASSERT_FALSE(context.stopped());
    const FileTable& table = sized.table;
    ASSERT_EQ(table.files.size(), expected.lines.size());
    std::size_t existing = 0;
    for (FileId id = 0; id < table.files.size(); ++id) {
      ASSERT_EQ(table.path(id), expected.lines[id]) << "entry " << id;
      const auto positions = table.positions(id);
      ASSERT_EQ(std::vector<Position>(positions.begin(), positions.end()), expected.positions[id])
          << "entry " << id;
      EXPECT_EQ(table.files[id].listed, expected.positions[id].size());
      const bool real = expected.lines[id].rfind(dir.path() + "/f", 0) == 0 &&
                        expected.lines[id].size() <= dir.path().size() + 4;
      EXPECT_EQ(table.files[id].exists, real) << expected.lines[id];
      if (real) existing += table.files[id].listed;
    }
    EXPECT_EQ(table.existing_lines, existing);
  }
}

}  // namespace
}  // namespace vr::search
