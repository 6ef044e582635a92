// The folder tree of the copies and its treemap: what each folder holds, the squarified layout,
// rectangles proportional to the bytes and nested by folder, and the tile under a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "overview/folder_tree.h"
#include "overview/treemap.h"

using namespace vr::overview;

namespace {

// One row of the test data. Rows with the same group number are copies of one another, and extra
// marks those whose bytes go into the extra figures.
struct Copy {
  std::string path;
  std::uint32_t group;
  std::int64_t bytes;
  bool extra;
};

// The row of each file is its index in the given list, so rows are distinct and follow the order
// of the list. Fields not set here keep their defaults.
std::vector<CopyFile> copy_files(const std::vector<Copy>& copies) {
  std::vector<CopyFile> files;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    CopyFile f;
    f.path = copies[i].path;
    f.group = copies[i].group;
    f.bytes = copies[i].bytes;
    f.extra = copies[i].extra;
    f.row = static_cast<std::uint32_t>(i);
    files.push_back(f);
  }
  return files;
}

// Leaves the constructor's third argument at its default; the test without a file list passes
// false there itself.
FolderTree tree_of(const std::vector<std::string>& listed, const std::vector<Copy>& copies) {
  return FolderTree(vr::PackedLines(listed), copy_files(copies));
}

// A path the tree lacks is recorded as a failure with its name, and the root is returned so that
// the caller still has a valid index to go on with.
std::uint32_t at(const FolderTree& tree, const std::string& path) {
  const auto k = tree.find(path);
  EXPECT_TRUE(k) << path;
  return k.value_or(FolderTree::kRoot);
}

// Touching edges count as inside, and so does an equal rectangle. The tolerance absorbs the
// rounding of sums such as x + w.
bool inside(const Rect& inner, const Rect& outer) {
  constexpr double e = 1e-9;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
         inner.y + inner.h <= outer.y + outer.h + e;
}

// Rectangles that only share an edge don't overlap: {0, 0, 3, 2} and {0, 2, 3, 2} meet at y = 2,
// and 2 + e < 2 is false. Both axes must overlap by more than the tolerance.
bool overlap(const Rect& a, const Rect& b) {
  constexpr double e = 1e-9;
  return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

// Copies of a photo library, its backup and a few others: the extra copy of each group is the
// file outside /data/photos.
const std::vector<std::string> kListed = {
    "/data/photos/2019/a.jpg", "/data/photos/2019/b.jpg", "/data/photos/2019/notes.txt",
    "/data/photos/2020/c.jpg", "/data/photos/d.jpg",      "/data/backup/2019/a.jpg",
    "/data/backup/2019/b.jpg", "/data/backup/c.jpg",      "/data/music/song.mp3",
    "/data/music/other.mp3",   "/data/backup/d.jpg",      "/data/music/old/song.mp3",
};
// Both songs of group 4 lie under /data/music, the extra one in old. notes.txt and other.mp3 are
// listed but missing here, which makes them the two files without a copy.
const std::vector<Copy> kCopies = {
    {"/data/photos/2019/a.jpg", 0, 4000, false}, {"/data/backup/2019/a.jpg", 0, 4000, true},
    {"/data/photos/2019/b.jpg", 1, 3000, false}, {"/data/backup/2019/b.jpg", 1, 3000, true},
    {"/data/photos/2020/c.jpg", 2, 2000, false}, {"/data/backup/c.jpg", 2, 2000, true},
    {"/data/photos/d.jpg", 3, 500, false},       {"/data/backup/d.jpg", 3, 500, true},
    {"/data/music/song.mp3", 4, 1500, false},    {"/data/music/old/song.mp3", 4, 1500, true},
};

}  // namespace

TEST(FolderTree, CountsWhatEachFolderHoldsWithEverySubfolder) {
  const FolderTree tree = tree_of(kListed, kCopies);
  // All figures but own_extra_bytes include the subfolders. /data/backup holds c.jpg and d.jpg
  // itself, 2000 + 500 = 2500, and with the 7000 of its 2019 folder that makes 9500.
  struct Expected {
    std::string folder;
    std::uint64_t files, others, extra_files;
    std::int64_t extra_bytes, own_extra_bytes;
  };
  for (const Expected& e : std::vector<Expected>{
           {"/data", 12, 2, 5, 11000, 0},
           {"/data/photos", 5, 1, 0, 0, 0},
           {"/data/photos/2019", 3, 1, 0, 0, 0},
           {"/data/backup", 4, 0, 4, 9500, 2500},
           {"/data/backup/2019", 2, 0, 2, 7000, 7000},
           {"/data/music", 3, 1, 1, 1500, 0},
           {"/data/music/old", 1, 0, 1, 1500, 1500},
       }) {
    const Folder& f = tree.folder(at(tree, e.folder));
    EXPECT_EQ(f.files, e.files) << e.folder;
    EXPECT_EQ(f.others, e.others) << e.folder;
    EXPECT_EQ(f.extra_files, e.extra_files) << e.folder;
    EXPECT_EQ(f.extra_bytes, e.extra_bytes) << e.folder;
    EXPECT_EQ(f.own_extra_bytes, e.own_extra_bytes) << e.folder;
    EXPECT_FALSE(f.unknown) << e.folder;
    EXPECT_EQ(tree.path(at(tree, e.folder)), e.folder);
  }
  // The paths first branch below /data, so the top is that folder and not the root above it.
  EXPECT_EQ(tree.top(), at(tree, "/data"));
  EXPECT_FALSE(tree.find("/data/nothing"));
  EXPECT_TRUE(tree.within(at(tree, "/data/backup/2019"), at(tree, "/data")));
  EXPECT_FALSE(tree.within(at(tree, "/data/backup/2019"), at(tree, "/data/photos")));
  // Stops the test on a wrong size, since the next line reads the first element.
  ASSERT_EQ(tree.copies_in(at(tree, "/data/backup/2019")).size(), 2u);
  // rfind from position 0 tests for a prefix. The order of the copies is left open: either file of
  // the folder passes.
  EXPECT_EQ(tree.path(tree.copies_in(at(tree, "/data/backup/2019"))[0]).rfind("/data/backup/2019/", 0), 0u);
}

TEST(FolderTree, AFolderListedTwiceCountsItsFilesOnceAndACopyTheListLacksMakesItsFoldersUnknown) {
  // The add-folder command lists a folder again when it is added twice.
  std::vector<std::string> listed = kListed;
  // Fifteen lines now name twelve files. The repeats cover a file with copies, one without, and a
  // second folder, so both files and others would grow if lines were counted.
  listed.insert(listed.end(),
                {"/data/photos/2019/a.jpg", "/data/photos/2019/notes.txt", "/data/backup/c.jpg"});
  const FolderTree twice = tree_of(listed, kCopies);
  EXPECT_EQ(twice.folder(at(twice, "/data")).files, 12u);
  EXPECT_EQ(twice.folder(at(twice, "/data/photos/2019")).others, 1u);

  std::vector<Copy> copies = kCopies;
  // This path is in no line of kListed. The doubt it raises climbs to every folder above it, but
  // not to the backup beside them.
  copies.push_back({"/data/photos/2020/lost.jpg", 3, 500, true});
  const FolderTree lacking = tree_of(kListed, copies);
  EXPECT_TRUE(lacking.folder(at(lacking, "/data/photos/2020")).unknown);
  EXPECT_TRUE(lacking.folder(at(lacking, "/data")).unknown);
  EXPECT_FALSE(lacking.folder(at(lacking, "/data/backup")).unknown);

  // Without the file list no folder's files are known.
  const FolderTree unlisted(vr::PackedLines{}, copy_files(kCopies), false);
  EXPECT_TRUE(unlisted.folder(at(unlisted, "/data/backup/2019")).unknown);
  // Only the copies themselves can be counted then: 10 files, where the list gives 12.
  EXPECT_EQ(unlisted.folder(at(unlisted, "/data")).files, kCopies.size());
}

TEST(Squarify, LaysOutTheKnownExampleOfTheMethod) {
  // The squarified treemap's paper example: 6, 6, 4, 3, 2, 2 and 1 on a 6 by 4 rectangle.
  const std::vector<double> weights = {6, 6, 4, 3, 2, 2, 1};
  // The weights add up to 24, the area of the rectangle, so each weight is also the area of its
  // tile.
  const std::vector<Rect> rects = squarify(weights, Rect{0, 0, 6, 4});
  // The two sixes stack in a column 12 / 4 = 3 wide. In the 3 by 4 rest, 4 and 3 share a strip 7/3
  // high, and 2, 2 and 1 fill the remaining 5/3. Results stand in the order of the weights.
  const std::vector<Rect> expected = {
      {0, 0, 3, 2},
      {0, 2, 3, 2},
      {3, 0, 12.0 / 7, 7.0 / 3},
      {3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3},
      {3, 7.0 / 3, 1.2, 5.0 / 3},
      {4.2, 7.0 / 3, 1.2, 5.0 / 3},
      {5.4, 7.0 / 3, 0.6, 5.0 / 3},
  };
  ASSERT_EQ(rects.size(), expected.size());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_NEAR(rects[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(rects[i].y, expected[i].y, 1e-9) << i;
    EXPECT_NEAR(rects[i].w, expected[i].w, 1e-9) << i;
    EXPECT_NEAR(rects[i].h, expected[i].h, 1e-9) << i;
  }
}

TEST(Squarify, FillsTheAreaInSharesOfTheWeightsWithoutOverlapAndNearSquares) {
  // A single weight takes the whole area, so its limit is the area's own ratio, 300 / 100 = 3. The
  // mixed case sets weights of a few units against 1e9, where thin slivers can't be avoided, so
  // its limit is very loose.
  struct Case {
    std::vector<double> weights;
    Rect area;
    double worst_ratio;  // of the longer side to the shorter, at most
  };
  std::vector<double> equal(64, 1.0), falling, mixed = {0, 5, 0, 1e9, 1, 3};
  for (int i = 1; i <= 40; ++i) falling.push_back(1000.0 / i);
  for (const Case& c : std::vector<Case>{
           {{1}, {10, 20, 300, 100}, 3},
           {equal, {0, 0, 800, 800}, 1.5},
           {equal, {0, 0, 1600, 200}, 2},
           {falling, {0, 0, 1000, 600}, 4},
           {mixed, {0, 0, 500, 400}, 1e9},
       }) {
    const std::vector<Rect> rects = squarify(c.weights, c.area);
    ASSERT_EQ(rects.size(), c.weights.size());
    double total = 0, covered = 0;
    for (double w : c.weights) total += std::max(w, 0.0);
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      // A weight of zero still has its place in the result, with an empty rectangle. Skipping it
      // also keeps a zero side out of the ratio below.
      if (c.weights[i] <= 0) {
        EXPECT_EQ(r.area(), 0) << i;
        continue;
      }
      covered += r.area();
      EXPECT_NEAR(r.area(), c.area.area() * c.weights[i] / total, 1e-6 * c.area.area()) << i;
      EXPECT_TRUE(inside(r, c.area)) << i;
      EXPECT_LE(std::max(r.w / r.h, r.h / r.w), c.worst_ratio) << i;
      // Each pair is compared once. Earlier empty rectangles take part too: one lying strictly
      // within a later tile would count as an overlap.
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, rects[j])) << i << " " << j;
    }
    // Together with the checks for overlap and for lying inside, the full sum shows that no gap is
    // left.
    EXPECT_NEAR(covered, c.area.area(), 1e-6 * c.area.area());
  }
}

TEST(Treemap, EachFolderTakesItsShareOfTheBytesAndLiesInItsParent) {
  const FolderTree tree = tree_of(kListed, kCopies);
  const Rect area{0, 0, 900, 500};
  // With the default spacing nested tiles lose nothing to frames, so each area can be checked
  // against the whole: /data/backup gets 9500 / 11000 of 450,000, about 388,636.
  const std::vector<Tile> tiles = lay_out(tree, tree.top(), area, TreemapSpacing{});
  const double whole = static_cast<double>(tree.folder(tree.top()).extra_bytes);
  std::map<std::string, int> seen;
  for (const Tile& t : tiles) {
    const Folder& f = tree.folder(t.folder);
    // A folder can have a tile for its whole subtree and, inside that, one for the files lying
    // directly in it; the two stand for different sums.
    const double bytes = static_cast<double>(t.own_files ? f.own_extra_bytes : f.extra_bytes);
    EXPECT_NEAR(t.rect.area(), area.area() * bytes / whole, 1e-6) << tree.path(t.folder);
    // The parent is an index into tiles, not a folder number; kNone marks the tile at the top.
    if (t.parent != kNone) {
      const Tile& up = tiles[t.parent];
      EXPECT_TRUE(inside(t.rect, up.rect)) << tree.path(t.folder);
      EXPECT_EQ(t.level, up.level + 1);
      EXPECT_TRUE(up.opened);
      // A tile is its folder's own copies, or a subfolder of its parent tile's folder.
      EXPECT_EQ(t.own_files ? t.folder : tree.folder(t.folder).parent, up.folder);
    }
    // Only tiles with the same parent are compared, because a parent and its child overlap by
    // design.
    for (const Tile& other : tiles) {
      if (&other != &t && other.parent == t.parent) {
        EXPECT_FALSE(overlap(t.rect, other.rect));
      }
    }
    // Tiles of own files are left out, or /data/backup would be counted twice.
    if (!t.own_files) ++seen[tree.path(t.folder)];
  }
  // Only folders with extra copies have tiles, each one.
  EXPECT_EQ(seen, (std::map<std::string, int>{{"/data", 1},
                                              {"/data/backup", 1},
                                              {"/data/backup/2019", 1},
                                              {"/data/music", 1},
                                              {"/data/music/old", 1}}));
  // The tile under a point is the innermost.
  const Tile& inner = *std::find_if(
      tiles.begin(), tiles.end(), [&](const Tile& t) { return tree.path(t.folder) == "/data/backup/2019"; });
  // The centre of this tile also lies in the tiles of /data/backup and /data, so a search that
  // stopped at the first match from the outside would give the wrong one.
  const auto hit = tile_at(tiles, inner.rect.x + inner.rect.w / 2, inner.rect.y + inner.rect.h / 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&tiles[*hit], &inner);
  EXPECT_FALSE(tile_at(tiles, 901, 10));
}

// With frames and headers a nested tile no longer has its share of the whole area, so the sums are
// taken parent by parent, against the inner rectangle.
TEST(Treemap, FramesAndHeadersKeepSiblingsProportionalAndSmallTilesClosed) {
  const FolderTree tree = tree_of(kListed, kCopies);
  const TreemapSpacing spacing{3, 16, 40};
  const std::vector<Tile> tiles = lay_out(tree, tree.top(), Rect{0, 0, 600, 400}, spacing);
  ASSERT_FALSE(tiles.empty());
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    // A closed tile has no children, so there is nothing to add up.
    if (!tiles[t].opened) continue;
    const Rect inner = inner_rect(tiles[t].rect, spacing);
    EXPECT_GE(inner.w, spacing.least_side);
    EXPECT_GE(inner.h, spacing.least_side);
    double bytes = 0, area = 0;
    for (const Tile& c : tiles) {
      if (c.parent != t) continue;
      EXPECT_TRUE(inside(c.rect, inner));
      const Folder& f = tree.folder(c.folder);
      bytes += static_cast<double>(c.own_files ? f.own_extra_bytes : f.extra_bytes);
      area += c.rect.area();
    }
    EXPECT_NEAR(area, inner.area(), 1e-6);
    // The children account for all of the folder's extra bytes: for /data/backup, its own 2500 and
    // the 7000 of 2019 give 9500.
    EXPECT_NEAR(bytes, static_cast<double>(tree.folder(tiles[t].folder).extra_bytes), 1e-6);
  }
  // On a small area nothing is opened: the top folder is one block.
  const std::vector<Tile> small = lay_out(tree, tree.top(), Rect{0, 0, 40, 40}, spacing);
  // The top folder gets its tile even when there is too little room inside to open it.
  ASSERT_EQ(small.size(), 1u);
  EXPECT_FALSE(small[0].opened);
  // A folder without extra copies draws nothing.
  EXPECT_TRUE(lay_out(tree, at(tree, "/data/photos"), Rect{0, 0, 600, 400}, spacing).empty());
}
