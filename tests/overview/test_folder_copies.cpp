// Folders that are copies, found on real trees from the search's groups: a copied photo folder,
// an album with one file changed, nested copies, a folder with an extra file, names and layout
// that differ, junk moved to the store; and the plan of their cleanup by each keep rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "overview/folder_copies.h"
#include "overview/result_copies.h"
#include "searched_tree.h"
#include "temp_dir.h"

using namespace vr::overview;
using vr::overview::test::search_tree;
using vr::overview::test::Searched;
using vr::test::TempDir;

namespace {

// Contents of a given size, told apart by their seed.
std::string bytes_of(int seed, std::size_t size) {
  std::string s(size, '\0');
  unsigned x = 2166136261u ^ static_cast<unsigned>(seed);
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>('a' + (x >> 24) % 26);
  }
  return s;
}

// The photo library and its copies, an album and a changed copy of it, documents with an extra
// file, under other names and in another layout, and a folder with a junk file.
void make_fixture(const TempDir& dir) {
  for (const std::string top : {"Photos", "Backup/Photos"}) {
    dir.write(top + "/2019/a.jpg", bytes_of(1, 4000));
    dir.write(top + "/2019/b.jpg", bytes_of(2, 4000));
    dir.write(top + "/2020/c.jpg", bytes_of(3, 4000));
    dir.write(top + "/d.jpg", bytes_of(4, 4000));
  }
  dir.write("Usb/2020/c.jpg", bytes_of(3, 4000));
  dir.write("Music/Album/1.mp3", bytes_of(10, 2500));
  dir.write("Music/Album/2.mp3", bytes_of(11, 2500));
  dir.write("Old/Album/1.mp3", bytes_of(10, 2500));
  std::string changed = bytes_of(11, 2500);
  changed.back() = changed.back() == 'x' ? 'y' : 'x';
  dir.write("Old/Album/2.mp3", changed);
  dir.write("Docs/x.txt", bytes_of(20, 300));
  dir.write("Docs/y.txt", bytes_of(21, 300));
  dir.write("Docs2/x.txt", bytes_of(20, 300));
  dir.write("Docs2/y.txt", bytes_of(21, 300));
  dir.write("Docs2/extra.txt", bytes_of(22, 300));
  dir.write("Renamed/p.txt", bytes_of(20, 300));
  dir.write("Renamed/q.txt", bytes_of(21, 300));
  dir.write("Layout/sub/x.txt", bytes_of(20, 300));
  dir.write("Layout/y.txt", bytes_of(21, 300));
  dir.write("Jpg1/a.jpg", bytes_of(30, 1000));
  dir.write("Jpg1/a.jpg.bak", bytes_of(31, 1000));
  dir.write("Jpg2/a.jpg", bytes_of(30, 1000));
}

struct Found {
  Searched searched;
  std::vector<CopyFile> copies;
  FolderTree tree;
  explicit Found(Searched s, const vr::cleanup::CleanupChoice& choice = {})
      : searched(std::move(s)),
        copies(result_copies(searched.state, searched.state.rows.size(), choice)),
        tree(searched.files, copies) {}
};

// The groups as paths under the tree's folder, each group's folders sorted.
std::vector<std::vector<std::string>> named(const FolderTree& tree, const std::vector<FolderGroup>& groups,
                                            const std::string& base) {
  std::vector<std::vector<std::string>> out;
  for (const FolderGroup& g : groups) {
    std::vector<std::string>& names = out.emplace_back();
    for (std::uint32_t k : g.folders) names.push_back(tree.path(k).substr(base.size() + 1));
    std::sort(names.begin(), names.end());
  }
  return out;
}

}  // namespace

TEST(FolderCopies, FindsTheFoldersWhoseFilesAreCopiesFileForFileBiggestFirst) {
  TempDir dir, store;
  make_fixture(dir);
  const Found f(search_tree(dir.path(), "*.bak", store.path()));
  const std::string base = dir.path();

  // Contents: the photo folder and its backup (their years not again, the backup's folder not for
  // its only subfolder); the year also copied to a stick beside the first copy of it; the
  // documents under other names and in another layout; the folder whose junk went to the store.
  // Not the changed album, not the documents with an extra file.
  EXPECT_EQ(named(f.tree, folder_copies(f.tree, FolderMatch::Contents), base),
            (std::vector<std::vector<std::string>>{{"Backup/Photos", "Photos"},
                                                   {"Photos/2020", "Usb/2020"},
                                                   {"Jpg1", "Jpg2"},
                                                   {"Docs", "Layout", "Renamed"}}));
  // With names and layout, the documents have no copy.
  EXPECT_EQ(named(f.tree, folder_copies(f.tree, FolderMatch::NamesAndLayout), base),
            (std::vector<std::vector<std::string>>{
                {"Backup/Photos", "Photos"}, {"Photos/2020", "Usb/2020"}, {"Jpg1", "Jpg2"}}));

  const std::vector<FolderGroup> groups = folder_copies(f.tree, FolderMatch::Contents);
  EXPECT_EQ(groups[0].files, 4u);
  EXPECT_EQ(groups[0].bytes, 16000);
  EXPECT_EQ(groups[3].files, 2u);
  EXPECT_EQ(groups[3].bytes, 600);
  // Within a group, the folders by their earliest record.
  for (const FolderGroup& g : groups) {
    for (std::size_t i = 1; i < g.folders.size(); ++i) {
      EXPECT_LE(f.tree.folder(g.folders[i - 1]).first_row, f.tree.folder(g.folders[i]).first_row);
    }
  }
}

TEST(FolderCopies, NeedsTheFileListAndComparesNoFolderWhoseFilesItDoesNotTell) {
  TempDir dir;
  make_fixture(dir);
  Searched searched = search_tree(dir.path());
  const std::vector<CopyFile> copies = result_copies(searched.state, searched.state.rows.size(), {});
  // Without the file list, the documents with an extra file would look like a copy.
  const FolderTree unlisted(vr::PackedLines{}, copies, false);
  EXPECT_TRUE(folder_copies(unlisted, FolderMatch::Contents).empty());
  // A file list of another search that lacks the photos' backup: the backup is compared with none.
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < searched.files.size(); ++k) {
    const std::string line(searched.files[k]);
    if (line.find("/Backup/") == std::string::npos) lines.push_back(line);
  }
  const FolderTree partial(vr::PackedLines(lines), copies);
  for (const auto& g : named(partial, folder_copies(partial, FolderMatch::Contents), dir.path())) {
    for (const std::string& folder : g) EXPECT_EQ(folder.find("Backup"), std::string::npos) << folder;
  }
}

TEST(FolderCopies, ThePlanKeepsTheFolderOfTheRuleAndDisposesOfEachFileOfTheOthersOnce) {
  TempDir dir;
  make_fixture(dir);
  // Searched with the junk file left in place: the folder that holds it is no copy.
  const Found f(search_tree(dir.path()));
  const std::vector<FolderGroup> groups = folder_copies(f.tree, FolderMatch::Contents);
  ASSERT_EQ(groups.size(), 3u);
  const std::string base = dir.path() + "/";
  using vr::cleanup::KeepRule;
  struct Case {
    vr::cleanup::CleanupChoice choice;
    std::set<std::string> kept_folders;  // of the photos' group
    std::size_t left_out;
  };
  for (const Case& c : std::vector<Case>{
           {{KeepRule::ShortestPath, "", {}, {}}, {"Photos"}, 0},
           {{KeepRule::UnderFolder, base + "Backup", {}, {}}, {"Backup/Photos"}, 2},
           {{KeepRule::UnderFolder, base + "Photos", {}, {}}, {"Photos"}, 1},
           // A protected folder stays, and the rule's folder gives way to it.
           {{KeepRule::ShortestPath, "", {}, {base + "Backup"}}, {"Backup/Photos"}, 0},
           {{KeepRule::ShortestPath, "", {}, {base + "Backup/Photos/2019"}}, {"Backup/Photos"}, 0},
       }) {
    const FolderPlan plan = folder_plan(f.tree, {groups[0]}, c.choice, FolderMatch::Contents);
    std::set<std::string> going;
    for (const vr::cleanup::CleanupStep& step : plan.plan.steps) {
      going.insert(step.file.path);
      // The file kept is a copy of the same group in a folder that stays.
      const auto group_of = [&](std::size_t row) { return f.searched.state.rows[row].group; };
      EXPECT_EQ(group_of(step.file.row), group_of(step.kept.row));
      EXPECT_EQ(f.searched.state.rows[step.kept.row].path, step.kept.path);
      EXPECT_EQ(step.kept.path.rfind(base + *c.kept_folders.begin() + "/", 0), 0u) << step.kept.path;
    }
    const std::string other = *c.kept_folders.begin() == "Photos" ? "Backup/Photos" : "Photos";
    EXPECT_EQ(going, (std::set<std::string>{base + other + "/2019/a.jpg", base + other + "/2019/b.jpg",
                                            base + other + "/2020/c.jpg", base + other + "/d.jpg"}));
    ASSERT_EQ(plan.leaving.size(), 1u);
    EXPECT_EQ(f.tree.path(plan.leaving[0]), base + other);
    EXPECT_EQ(plan.plan.bytes, 16000);
    EXPECT_EQ(plan.plan.groups, 1u);
    // Every group at once: the rule leaves out the groups with no folder under the keep folder.
    EXPECT_EQ(folder_plan(f.tree, groups, c.choice, FolderMatch::Contents).plan.groups_left_out, c.left_out);
  }
  // A group of three folders: each of the two that go is matched file for file with the one kept.
  const FolderPlan docs =
      folder_plan(f.tree, {groups[2]}, {KeepRule::FirstRow, "", {}, {}}, FolderMatch::Contents);
  EXPECT_EQ(docs.plan.steps.size(), 4u);
  EXPECT_EQ(docs.leaving.size(), 2u);
  // Under a folder that holds none of the group: nothing is done.
  const FolderPlan none = folder_plan(f.tree, {groups[0]}, {KeepRule::UnderFolder, base + "Music", {}, {}},
                                      FolderMatch::Contents);
  EXPECT_TRUE(none.plan.steps.empty());
  EXPECT_EQ(none.plan.groups_left_out, 1u);
  // Every folder of the group protected: nothing is done either.
  const FolderPlan guarded =
      folder_plan(f.tree, {groups[0]}, {KeepRule::FirstRow, "", {}, {base + "Photos", base + "Backup"}},
                  FolderMatch::Contents);
  EXPECT_TRUE(guarded.plan.steps.empty());
  EXPECT_EQ(guarded.plan.groups_protected, 1u);
}

TEST(FolderCopies, OverlappingGroupsNeverTakeAwayAFileThatAnotherGroupKeeps) {
  TempDir dir;
  make_fixture(dir);
  const Found f(search_tree(dir.path()));
  const std::vector<FolderGroup> groups = folder_copies(f.tree, FolderMatch::Contents);
  // The photos keep their backup (under Backup); the year group keeps its first folder, which may
  // be the first copy of the year, inside the photos that go.
  const std::string base = dir.path() + "/";
  for (const auto keep : {vr::cleanup::KeepRule::FirstRow, vr::cleanup::KeepRule::Newest,
                          vr::cleanup::KeepRule::Oldest, vr::cleanup::KeepRule::ShortestPath}) {
    vr::cleanup::CleanupChoice choice;
    choice.keep = keep;
    const FolderPlan plan = folder_plan(f.tree, groups, choice, FolderMatch::Contents);
    std::map<std::string, int> going;
    std::set<std::string> kept;
    for (const auto& step : plan.plan.steps) {
      ++going[step.file.path];
      kept.insert(step.kept.path);
    }
    for (const auto& [path, times] : going) {
      EXPECT_EQ(times, 1) << path;
      EXPECT_FALSE(kept.count(path)) << path << " goes and is kept";
    }
    // Every set of copies keeps a file: c.jpg has three copies, at most two go.
    const std::size_t c_going = static_cast<std::size_t>(
        std::count_if(going.begin(), going.end(), [](const auto& g) { return g.first.ends_with("/c.jpg"); }));
    EXPECT_LE(c_going, 2u);
  }
}
