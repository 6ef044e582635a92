#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/searched_folders.h"

using vr::files_without_copy;
using vr::folder_of;
using vr::spans_folders;

TEST(SearchedFolders, APathLiesUnderWholeFoldersOnly) {
  struct Case {
    const char* path;
    const char* folder;
    bool under;
  };
  const Case cases[] = {
      {"/card/a.jpg", "/card", true},
      {"/card/a.jpg", "/card/", true},
      {"/cardboard/a.jpg", "/card", false},
      {"/card", "/card", false},
      {"/a", "/", true},
      {"/", "/", false},
      {"/card/x/y.jpg", "/card", true},
      {"/car/d.jpg", "/card", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vr::paths::lies_under(c.path, c.folder), c.under) << c.path << " " << c.folder;
}

TEST(SearchedFolders, EachPathCountsUnderItsDeepestFolder) {
  const std::vector<std::string> folders = {"/", "/media/card", "/media/card/DCIM/old", "/backup"};
  EXPECT_EQ(folder_of("/media/card/a.jpg", folders), 1u);
  EXPECT_EQ(folder_of("/media/card/DCIM/old/b.jpg", folders), 2u);
  EXPECT_EQ(folder_of("/home/c.jpg", folders), 0u);
  EXPECT_EQ(folder_of("/home/c.jpg", {"/media", "/backup"}), std::nullopt);

  const std::vector<std::string> two = {"/media/card", "/backup"};
  EXPECT_TRUE(spans_folders({"/media/card/a.jpg", "/backup/a.jpg"}, two));
  EXPECT_FALSE(spans_folders({"/media/card/a.jpg", "/media/card/x/a.jpg"}, two));
  EXPECT_TRUE(spans_folders({"/media/card/a.jpg", "/media/card/x/a.jpg", "/backup/2/a.jpg"}, two));
  // A folder given inside another: its files are its own.
  EXPECT_TRUE(spans_folders({"/media/card/a.jpg", "/media/card/DCIM/old/a.jpg"}, folders));
  EXPECT_FALSE(spans_folders({}, two));
}

TEST(SearchedFolders, FilesWithoutACopyOfTheCardInTheBackup) {
  // A card and its backup: p1 is on both, p2 twice on the card only, p3 on the card only, old.jpg
  // in the backup only.
  const vr::PackedLines files({"/card/p1.jpg", "/card/p2.jpg", "/card/again/p2.jpg", "/card/p3.jpg",
                               "/backup/p1.jpg", "/backup/old.jpg", "/card/p3.jpg"});
  const std::vector<std::string> folders = {"/card", "/backup"};
  const std::unordered_set<std::string_view> every_copy = {"/card/p1.jpg", "/backup/p1.jpg", "/card/p2.jpg",
                                                           "/card/again/p2.jpg"};
  EXPECT_EQ(files_without_copy(files, every_copy, folders, false),
            (std::vector<std::string>{"/card/p3.jpg", "/backup/old.jpg"}));  // a path listed twice, once
  // What of the card is not in the backup: the copies across the folders are only p1's.
  const std::unordered_set<std::string_view> across = {"/card/p1.jpg", "/backup/p1.jpg"};
  EXPECT_EQ(files_without_copy(files, across, folders, true),
            (std::vector<std::string>{"/card/p2.jpg", "/card/again/p2.jpg", "/card/p3.jpg"}));
}
