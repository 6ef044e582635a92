// Paths looked up through the folders held open: the same answers as by the whole path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "search/folders.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using vr::test::TempDir;

// Whatever order the folders come in (siblings, a subfolder, back up, a jump elsewhere, the
// root, a folder reached through a link, one that is gone, the same folder again later), each
// path gives what stat() of the whole path gives.
TEST(LastFolder, LooksUpEveryPathAsStatDoesInAnyOrderOfFolders) {
  TempDir dir;
  // Names repeat at every level, so a folder opened in the wrong parent gives other files.
  for (const char* file :
       {"a/f", "a/g", "a/x/f", "a/x/y/f", "a/z/f", "b/f", "b/x/f", "x/f", "x/y/f", "y/f", "z/f"})
    dir.write(file, file);
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "link").c_str()), 0);
  const std::vector<std::string> relative = {"a/f",      "a/g",        "a/x/f",    "a/z/f",  "a/x/y/f",
                                             "a/x/y/f",  "a/x/y/none", "b/x/f",    "b/f",    "link/x/f",
                                             "link/z/f", "gone/f",     "gone/x/f", "a/f",    "a/x/f",
                                             "b/x/f",    "a/x/y/f",    "link/f",   "a/x/y/f"};
  std::vector<std::string> paths;
  for (const std::string& r : relative) paths.push_back(dir / r);
  paths.push_back("/");
  paths.push_back(dir.path());
  const PackedLines lines(paths);
  FileTable table;
  table.lines = &lines;
  table.files.resize(lines.size());
  for (Position k = 0; k < lines.size(); ++k) table.files[k].first = k;  // an entry a line
  LastFolder folders;
  for (FileId id = 0; id < table.files.size(); ++id) {
    SCOPED_TRACE(paths[id]);
    struct stat by_path {};
    struct stat held {};
    const int expected = ::stat(paths[id].c_str(), &by_path);
    ASSERT_EQ(folders.stat(table, id, held), expected);
    if (expected == 0) {
      EXPECT_EQ(held.st_ino, by_path.st_ino);
      EXPECT_EQ(held.st_dev, by_path.st_dev);
      EXPECT_EQ(held.st_size, by_path.st_size);
    }
  }
}

}  // namespace
}  // namespace vr::search
