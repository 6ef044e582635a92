/*
 * Checks that a protected folder, given as a link or with a slash at its end, covers the files
 * below it by either path and in any case, and that folder_of answers with the folder as it was
 * given.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/protection.h"
#include "temp_dir.h"

TEST(Protection, AFolderProtectsWhatLiesUnderItOrUnderItsRealPathInAnyCase) {
  vr::test::TempDir dir;
  const std::string real = dir.mkdir("data/Photos");
  const std::string link = dir / "Pictures";
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  const vr::Protection protection({link, "/media/Card/"});

  EXPECT_EQ(protection.folder_of(link + "/a.jpg"), link);
  EXPECT_EQ(protection.folder_of(real + "/2026/a.jpg"), link);  // the search walks the real folder
  EXPECT_EQ(protection.folder_of("/media/card/DCIM/b.jpg"), "/media/Card/");
  EXPECT_EQ(protection.folder_of("/MEDIA/CARD/b.jpg"), "/media/Card/");
  // A shared prefix is not enough: "/media/Cardboard" begins with "/media/Card" but is another
  // folder.
  EXPECT_FALSE(protection.covers("/media/Cardboard/b.jpg"));
  EXPECT_FALSE(protection.covers(real));  // the folder itself is no file under it
  EXPECT_FALSE(protection.covers(dir / "data/other.jpg"));
  EXPECT_FALSE(vr::Protection().covers("/media/card/b.jpg"));
  EXPECT_TRUE(vr::Protection({"/"}).covers("/b.jpg"));
}
