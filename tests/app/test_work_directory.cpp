#include <gtest/gtest.h>

#include "app/work_directory.h"
#include "common/paths.h"
#include "temp_dir.h"

using vr::app::WorkFiles;

TEST(WorkDirectory, FoldersAndFilesOfAFirstStart) {
  vr::test::TempDir dir;
  const WorkFiles files(dir.path());
  EXPECT_FALSE(vr::app::create_work_folders(files).has_value());
  for (const auto* folder : {&files.saved, &files.restored, &files.help, &files.language}) {
    EXPECT_TRUE(vr::paths::is_directory(*folder)) << *folder;
  }
  dir.write("File.dll", "old backup\r\n");
  vr::app::prepare_work_files(files);
  EXPECT_FALSE(vr::paths::exists(files.backup));
  EXPECT_EQ(vr::paths::entry_size(files.junk_report), 0);
  const auto state = vr::app::startup_state(files);
  EXPECT_FALSE(state.search || state.reload || state.open_saved || state.save || state.recovery ||
               state.junk_report);
}

TEST(WorkDirectory, AFolderThatCannotBeMadeStopsTheRest) {
  vr::test::TempDir dir;
  dir.write("Restored", "a file where the folder should be");
  const WorkFiles files(dir.path());
  EXPECT_EQ(vr::app::create_work_folders(files), files.restored);
  EXPECT_TRUE(vr::paths::is_directory(files.saved));
  EXPECT_FALSE(vr::paths::exists(files.help));
}

TEST(WorkDirectory, StateFollowsTheFiles) {
  vr::test::TempDir dir;
  const WorkFiles files(dir.path());
  vr::app::create_work_folders(files);
  dir.write("Report.vrl", "/a\r\n/b\r\n");
  dir.write("Report.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n8\r\n");
  dir.write("Saved/list.txt", "x");
  dir.write("Restored/Restored.dll", "/tmp/x.bak\r\n");
  dir.write("Restored.txt", "report\r\n");
  auto state = vr::app::startup_state(files);
  EXPECT_TRUE(state.search);
  EXPECT_TRUE(state.save);
  EXPECT_FALSE(state.reload);      // eight lines: a search without copies
  EXPECT_FALSE(state.open_saved);  // only *.vrl counts
  EXPECT_FALSE(state.recovery);    // the index alone is no entry
  EXPECT_TRUE(state.junk_report);

  dir.write("Report.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n8\r\n0|/a\r\n");
  dir.write("Saved/list.vrl", "/a\r\n");
  dir.write("Restored/0000", "x");
  dir.write("Report.vrl", "");
  state = vr::app::startup_state(files);
  EXPECT_TRUE(state.reload);
  EXPECT_TRUE(state.open_saved);
  EXPECT_TRUE(state.recovery);
  EXPECT_FALSE(state.search);  // an empty file list is present but not usable
  EXPECT_TRUE(state.save);
}
