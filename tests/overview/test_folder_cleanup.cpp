// The cleanup of folders that are copies on a real tree: the other folders' files go through the
// cleanup's run (each checked, the kept copy too) and the folders it emptied are removed, only
// those that are empty.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cleanup/cleanup_run.h"
#include "overview/folder_copies.h"
#include "overview/folder_removal.h"
#include "overview/result_copies.h"
#include "searched_tree.h"
#include "temp_dir.h"

using namespace vr::overview;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

bool there(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void make_photos(const TempDir& dir) {
  for (const std::string top : {"tree/Photos", "tree/Backup/Photos"}) {
    dir.write(top + "/2019/a.jpg", std::string(3000, 'a'));
    dir.write(top + "/2019/b.jpg", std::string(3000, 'b'));
    dir.write(top + "/2020/c.jpg", std::string(3000, 'c'));
    dir.write(top + "/d.jpg", std::string(3000, 'd'));
  }
  dir.write("tree/Other/e.txt", std::string(500, 'e'));
  dir.write("tree/Other/copy of e.txt", std::string(500, 'e'));
}

struct Cleaned {
  vr::cleanup::CleanupOutcome outcome;
  std::vector<std::string> removed;
};

// Finds the folder copies, keeps the folders under keep_folder and moves the others' files to a
// trash of the test's own.
Cleaned clean(const TempDir& dir, const std::string& keep_folder,
              const std::function<void()>& after_search = {}) {
  vr::overview::test::Searched searched = vr::overview::test::search_tree(dir / "tree");
  if (after_search) after_search();
  const std::vector<CopyFile> copies = result_copies(searched.state, searched.state.rows.size(), {});
  const FolderTree tree(searched.files, copies);
  const std::vector<FolderGroup> groups = folder_copies(tree, FolderMatch::Contents);
  vr::cleanup::CleanupChoice choice;
  choice.keep = vr::cleanup::KeepRule::UnderFolder;
  choice.folder = keep_folder;
  const FolderPlan plan = folder_plan(tree, groups, choice, FolderMatch::Contents);
  vr::cleanup::CleanupRequest request;
  request.act = choice.act;
  request.keep = choice.keep;
  request.log_path = dir / "work/Cleanup.txt";
  request.work_folder = dir.mkdir("work");
  request.home_trash = dir / "data/Trash";
  vr::NullProgress progress;
  Cleaned run;
  run.outcome = vr::cleanup::run_cleanup(searched.state, plan.plan, request, {}, progress);
  for (std::uint32_t k : plan.leaving) {
    for (auto& path : remove_emptied_folders(tree.path(k))) run.removed.push_back(path);
  }
  return run;
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  if (!there(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

}  // namespace

TEST(FolderCleanup, TakesExactlyTheOtherFoldersFilesAndRemovesTheFoldersItEmptied) {
  TempDir dir;
  make_photos(dir);
  dir.mkdir("tree/Backup/Photos/empty");
  const Cleaned run = clean(dir, dir / "tree/Photos");
  EXPECT_EQ(run.outcome.done, 4u);
  EXPECT_EQ(run.outcome.skipped(), 0u);
  EXPECT_EQ(std::set<std::string>(run.removed.begin(), run.removed.end()),
            (std::set<std::string>{dir / "tree/Backup/Photos/2020", dir / "tree/Backup/Photos/2019",
                                   dir / "tree/Backup/Photos/empty", dir / "tree/Backup/Photos"}));
  // The deepest first: the folder itself last.
  ASSERT_FALSE(run.removed.empty());
  EXPECT_EQ(run.removed.back(), dir / "tree/Backup/Photos");
  // The folder above the one that went stays; every kept file is whole; the other copies stay.
  EXPECT_TRUE(there(dir / "tree/Backup"));
  for (const std::string name : {"2019/a.jpg", "2019/b.jpg", "2020/c.jpg", "d.jpg"}) {
    EXPECT_EQ(read_file(dir / ("tree/Photos/" + name)).size(), 3000u) << name;
  }
  EXPECT_TRUE(there(dir / "tree/Other/e.txt"));
  EXPECT_TRUE(there(dir / "tree/Other/copy of e.txt"));
  // The four went to the trash, each with its place written beside it, and the log names each with
  // the file kept.
  EXPECT_EQ(names_in(dir / "data/Trash/files"), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_EQ(names_in(dir / "data/Trash/info").size(), 4u);
  const std::string log = read_file(dir / "work/Cleanup.txt");
  EXPECT_NE(log.find(dir / "tree/Backup/Photos/2019/a.jpg"), std::string::npos);
  EXPECT_NE(log.find(dir / "tree/Photos/2019/a.jpg"), std::string::npos);
}

TEST(FolderCleanup, AFolderThatStillHoldsSomethingStaysWithTheFoldersAboveIt) {
  TempDir dir, elsewhere;
  make_photos(dir);
  elsewhere.write("precious/file", "keep me");
  const Cleaned run = clean(dir, dir / "tree/Photos", [&] {
    // After the search: a new file in one folder, a changed copy in another, a link in a third.
    dir.write("tree/Backup/Photos/2019/new.jpg", "new");
    dir.write("tree/Backup/Photos/2020/c.jpg", std::string(3000, 'C'));
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (dir / "tree/Backup/Photos/link").c_str()), 0);
  });
  // The changed copy is left alone; the rest go.
  EXPECT_EQ(run.outcome.done, 3u);
  EXPECT_EQ(run.outcome.skipped(), 1u);
  EXPECT_TRUE(run.removed.empty());
  EXPECT_EQ(read_file(dir / "tree/Backup/Photos/2020/c.jpg"), std::string(3000, 'C'));
  EXPECT_EQ(read_file(dir / "tree/Backup/Photos/2019/new.jpg"), "new");
  EXPECT_FALSE(there(dir / "tree/Backup/Photos/2019/a.jpg"));
  EXPECT_FALSE(there(dir / "tree/Backup/Photos/d.jpg"));
  EXPECT_EQ(read_file(elsewhere / "precious/file"), "keep me");
  // Emptied, but reached through a link: nothing is removed there.
  TempDir other;
  other.mkdir("real/empty");
  ASSERT_EQ(::symlink((other / "real").c_str(), (other / "link").c_str()), 0);
  EXPECT_TRUE(remove_emptied_folders(other / "link/empty").empty());
  EXPECT_TRUE(there(other / "real/empty"));
  EXPECT_EQ(remove_emptied_folders(other / "real"),
            (std::vector<std::string>{other / "real/empty", other / "real"}));
}
