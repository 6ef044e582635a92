// The rename rule of the copy folder, the question texts, the delete that refuses a protected
// file, and the rows the Up and Down keys point at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "actions/row_actions.h"
#include "lang/default_language.h"
#include "temp_dir.h"

namespace vr::actions {
namespace {

// The question texts come from this table, so the expected strings below are those of the default
// language.
const lang::LanguageTable texts = lang::default_language_table();

// A dot counts just when something follows it. In "name." the dot is the last character, so the
// underscore goes to the end; in "a.." the first dot qualifies and gives "a_.."; in ".bashrc" the
// dot at the start does.
TEST(ClashName, InsertsBeforeTheLastDotThatPrecedesTheLastCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.txt", "report_.txt"},
      {"a.b.c", "a.b_.c"},
      {"archive.tar.gz", "archive.tar_.gz"},
      {"photo_.jpg", "photo__.jpg"},
      {"README", "README_"},
      {"name.", "name._"},
      {"a..", "a_.."},
      {".bashrc", "_.bashrc"},
      {"x", "x_"},
      {"фото.JPG", "фото_.JPG"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(clash_name(name), expected) << name;
}

// The first call finds an empty folder and still returns photo_.jpg: the rule is applied at least
// once, and the plain name is not tried.
TEST(FreeName, AppliesTheRuleUntilTheNameIsFree) {
  test::TempDir dir;
  const std::string folder = dir.mkdir("copies");
  EXPECT_EQ(free_name(folder, "photo.jpg"), "photo_.jpg");
  dir.write("copies/photo_.jpg", "taken");
  dir.write("copies/photo__.jpg", "taken too");
  EXPECT_EQ(free_name(folder, "photo.jpg"), "photo___.jpg");
  // A folder and a dangling link take a name as a file does.
  dir.mkdir("copies/notes_");
  ASSERT_EQ(::symlink((folder + "/nowhere").c_str(), (folder + "/notes__").c_str()), 0);
  EXPECT_EQ(free_name(folder, "notes"), "notes___");
}

TEST(NameTaken, SeesDanglingLinks) {
  test::TempDir dir;
  const std::string link = dir / "link";
  EXPECT_FALSE(name_taken(link));
  // The link's target does not exist, so a check that follows links would call the name free
  // although a file cannot be newly created under it.
  ASSERT_EQ(::symlink((dir / "missing").c_str(), link.c_str()), 0);
  EXPECT_TRUE(name_taken(link));
}

TEST(Questions, NameTheFileAndFolderAsOnDisk) {
  EXPECT_EQ(copy_question("/data/Фото/photo.jpg", "/home/u/VR_Files", texts),
            "Скопировать photo.jpg  в  /home/u/VR_Files/photo.jpg?");
  EXPECT_EQ(rename_question("photo_.jpg", texts),
            "Файл уже существет. Скопировать его под именем photo_.jpg?");
  EXPECT_EQ(delete_question("/data/Фото/отчёт.doc", texts), "Удалить файл: отчёт.doc из папки Фото?");
  // For a file directly under the root the folder has no name of its own, so the slash stands for
  // it.
  EXPECT_EQ(delete_question("/top.txt", texts), "Удалить файл: top.txt из папки /?");
}

TEST(FolderOf, IsThePathBeforeTheLastSlash) {
  EXPECT_EQ(folder_of("/data/sub/a.txt"), "/data/sub");
  EXPECT_EQ(folder_of("/a.txt"), "/");
}

// Without a current row both keys lead to row 0, and with no rows to none at all. At the ends the
// row stays: of 3 rows, up from 0 gives 0 and down from 2 gives 2.
TEST(UpAndDownRows, StopAtTheEnds) {
  struct Case {
    std::optional<std::size_t> current;
    std::size_t rows;
    std::optional<std::size_t> up, down;
  };
  const Case cases[] = {
      {std::nullopt, 0, std::nullopt, std::nullopt},
      {std::nullopt, 3, 0, 0},
      {0, 3, 0, 1},
      {1, 3, 0, 2},
      {2, 3, 1, 2},
      {0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // 99 in a failure message stands for no current row; the table has no such row number.
    EXPECT_EQ(row_for_up(c.current, c.rows), c.up) << c.current.value_or(99) << " of " << c.rows;
    EXPECT_EQ(row_for_down(c.current, c.rows), c.down) << c.current.value_or(99) << " of " << c.rows;
  }
}

}  // namespace
}  // namespace vr::actions
