// The export of the folders that are copies: CSV and JSON as the export of the copies writes
// paths (a comma quoted, a byte outside UTF-8 as \udcXX in JSON), and a file that cannot be
// written leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "overview/folder_export.h"
#include "temp_dir.h"

using namespace vr::overview;
using vr::test::read_file;
using vr::test::TempDir;

namespace {

const std::vector<ListedFolderGroup> kGroups = {
    {{"/photos", 3, 9000}, {"/backup/photos, old", 3, 9000}},
    {{"/music/\xff", 1, 10}, {"/music/a\"b", 1, 10}},
};

}  // namespace

TEST(FolderExport, WritesEachFolderWithItsGroupInBothFormats) {
  EXPECT_EQ(folders_csv(kGroups),
            "group,folder,files,bytes\r\n"
            "1,/photos,3,9000\r\n"
            "1,\"/backup/photos, old\",3,9000\r\n"
            "2,/music/\xff,1,10\r\n"
            "2,\"/music/a\"\"b\",1,10\r\n");
  EXPECT_EQ(folders_json(kGroups),
            "[\n"
            "  [\n"
            "    {\"folder\": \"/photos\", \"files\": 3, \"bytes\": 9000},\n"
            "    {\"folder\": \"/backup/photos, old\", \"files\": 3, \"bytes\": 9000}\n"
            "  ],\n"
            "  [\n"
            "    {\"folder\": \"/music/\\udcff\", \"files\": 1, \"bytes\": 10},\n"
            "    {\"folder\": \"/music/a\\\"b\", \"files\": 1, \"bytes\": 10}\n"
            "  ]\n"
            "]\n");
  EXPECT_EQ(folders_json({}), "[]\n");
  EXPECT_EQ(folders_csv({}), "group,folder,files,bytes\r\n");
}

TEST(FolderExport, WritesTheFileWholeOrNotAtAll) {
  TempDir dir;
  const std::string json = dir / "folders.json";
  ASSERT_TRUE(write_folder_export(json, kGroups, vr::cleanup::ExportFormat::Json, nullptr));
  EXPECT_EQ(read_file(json), folders_json(kGroups));
  // An old file is replaced whole.
  ASSERT_TRUE(write_folder_export(json, {}, vr::cleanup::ExportFormat::Json, nullptr));
  EXPECT_EQ(read_file(json), "[]\n");
  // No such folder: false, and nothing written there.
  EXPECT_FALSE(
      write_folder_export(dir / "missing/folders.csv", kGroups, vr::cleanup::ExportFormat::Csv, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);
}
