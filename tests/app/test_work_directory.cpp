/*
 * Checks how the program finds, creates and tidies its work folder at start-up, on throwaway
 * directories. A WorkFiles holds the paths, create_work_folders makes the folders and returns the
 * path that stopped it or nothing, prepare_work_files then clears what earlier runs left, and
 * probe turns the files on disk into a set of facts. The tests call them in that order, since the
 * later steps expect the folders to be there. A program folder in which the data sits beside bin
 * is told apart from a portable one, which keeps everything in its own folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/work_directory.h"
#include "common/fd_io.h"
#include "common/file_writer.h"
#include "common/journal.h"
#include "common/paths.h"
#include "real_faults.h"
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
  // The junk report has size 0 at this point, so its fact stays false: an empty report does not
  // count as one.
  const auto state = vr::app::probe(files, {});
  using vr::Fact;
  EXPECT_FALSE(state[Fact::UsableList] || state[Fact::CopyLines] || state[Fact::SavedLists] ||
               state[Fact::FileList] || state[Fact::StoreEntries] || state[Fact::JunkReport]);
}

TEST(WorkDirectory, StartUpRemovesTheTemporaryFilesOfAKilledInstanceOnly) {
  vr::test::TempDir dir;
  const WorkFiles files(dir.path());
  ASSERT_FALSE(vr::app::create_work_folders(files).has_value());
  // The targets themselves are not created here; only temporaries beside them matter. They cover
  // the work folder itself, Saved and the folder of the junk index.
  const std::vector<std::string> beside = {files.file_list, files.saved + "/x.vrl", files.junk_index};
  vr::test::TemporaryWriter killed(beside, std::string(1 << 20, 'x'));
  // Both writers use the same three targets, so place and target cannot tell their temporaries
  // apart; only whether the owning process still lives can. This one must therefore stay alive
  // until the checks are over.
  vr::test::TemporaryWriter running(beside, "still writing");
  ASSERT_TRUE(killed.ready(3) && running.ready(3));
  killed.kill(true);
  vr::app::prepare_work_files(files);
  for (const std::string& gone : killed.temporaries()) EXPECT_FALSE(vr::paths::exists(gone)) << gone;
  for (const std::string& kept : running.temporaries()) EXPECT_TRUE(vr::paths::exists(kept)) << kept;
}

// An instance killed while it wrote a copy beside a user's file, its temporary in the journal of
// the work folder: the next start removes that temporary and nothing else there.
TEST(WorkDirectory, StartUpSettlesTheJournalOfAKilledInstance) {
  vr::test::TempDir dir;
  const WorkFiles files(dir.mkdir("work"));
  ASSERT_FALSE(vr::app::create_work_folders(files).has_value());
  const std::string users = dir.mkdir("users");
  const std::string photo = dir.write("users/photo.jpg", "the user's file");
  // The temporary lies in the user's folder, outside the work folder, so the journal entry is what
  // leads the next start to it.
  const pid_t killed = vr::test::run_in_dead_process([&] {
    vr::Journal journal(files.journal);
    vr::WriteRules rules;
    rules.journal = &journal;
    vr::write_file(
        users + "/copy.jpg",
        [](int fd) {
          // Leaving from inside the fill callback ends the process with the temporary half
          // written: write_file cannot finish the copy, and no destructor gets to tidy up. The
          // return after it only gives the lambda its result type.
          vr::write_all(fd, "half a copy");
          ::_exit(9);
          return vr::Fill::done;
        },
        rules);
  });
  ASSERT_GT(killed, 0);
  ASSERT_EQ(vr::paths::count_files(users), 2u) << "the photo and the killed copy's temporary";
  vr::app::prepare_work_files(files);
  EXPECT_EQ(vr::paths::count_files(users), 1u);
  EXPECT_EQ(vr::test::read_file(photo), "the user's file");
}

TEST(WorkDirectory, AFolderThatCannotBeMadeStopsTheRest) {
  vr::test::TempDir dir;
  dir.write("Restored", "a file where the folder should be");
  const WorkFiles files(dir.path());
  // The folders are made in a fixed order, Saved, Restored, Help: the one before the failure
  // exists and the one after it does not.
  EXPECT_EQ(vr::app::create_work_folders(files), files.restored);
  EXPECT_TRUE(vr::paths::is_directory(files.saved));
  EXPECT_FALSE(vr::paths::exists(files.help));
}

// The saved lists and the junk store are written in Saved and Restored: a link to another folder
// there is refused at start-up, and nothing is made in its target.
TEST(WorkDirectory, ALinkInPlaceOfSavedOrRestoredIsRefused) {
  for (const char* name : {"Saved", "Restored"}) {
    SCOPED_TRACE(name);
    vr::test::TempDir dir;
    const std::string elsewhere = dir.mkdir("elsewhere");
    dir.mkdir("work");
    // The link points to a real folder, so a check that follows links would accept it. The
    // division binds before the plus, so name is appended to the finished "work/" path.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (dir / "work/" + name).c_str()), 0);
    const WorkFiles files(dir / "work");
    EXPECT_EQ(vr::app::create_work_folders(files), dir / "work/" + name);
    EXPECT_EQ(vr::paths::count_files(elsewhere), 0u);
  }
}

TEST(WorkDirectory, InstalledWhereABinFolderHasTheDataBesideIt) {
  vr::test::TempDir dir;
  const std::string data = dir.mkdir("usr/share/vantorel");
  dir.mkdir("usr/bin");
  dir.mkdir("portable/share/vantorel");
  dir.mkdir("usr/share/vantorel/bin");
  dir.mkdir("opt/bin");
  struct Case {
    std::string executable_folder;
    bool installed;
  };
  // The folder must be called bin and have share/vantorel as its sibling: usr/bin matches
  // usr/share/vantorel, while portable has share/vantorel inside it, not beside it.
  const std::vector<Case> cases = {
      {dir / "usr/bin", true},
      {dir / "portable", false},                // a build folder: no bin/
      {dir / "opt/bin", false},                 // no share/vantorel beside it
      {dir / "usr/share/vantorel/bin", false},  // share/vantorel of another folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable_folder);
    const WorkFiles files = vr::app::locate_work_files(c.executable_folder, "/home/u/.local/share");
    EXPECT_EQ(files.installed(), c.installed);
    if (c.installed) {
      EXPECT_EQ(files.work_dir, "/home/u/.local/share/Vantorel");
      EXPECT_EQ(files.help, data + "/Help");
      EXPECT_EQ(files.pictures, data + "/Pictures");
      // Order matters here: the user's own Language folder comes before the installed one.
      EXPECT_EQ(files.language_folders(),
                (std::vector<std::string>{"/home/u/.local/share/Vantorel/Language", data + "/Language"}));
      EXPECT_EQ(files.file_list, "/home/u/.local/share/Vantorel/Report.vrl");
    } else {
      EXPECT_EQ(files.work_dir, c.executable_folder);
      EXPECT_EQ(files.help, c.executable_folder + "/Help");
      EXPECT_EQ(files.language_folders(), std::vector<std::string>{c.executable_folder + "/Language"});
    }
  }
}

TEST(WorkDirectory, InstalledFirstStartMakesThePrivateWorkFolderAndLeavesTheDataAlone) {
  vr::test::TempDir dir;
  const std::string data = dir.mkdir("usr/share/vantorel");
  // The second argument is the installed data folder, which makes this an installed layout. The
  // parents of the work folder do not exist yet and have to be made too.
  const WorkFiles files(dir / "home/.local/share/Vantorel", data);
  EXPECT_FALSE(vr::app::create_work_folders(files).has_value());
  for (const auto* folder : {&files.saved, &files.restored, &files.language}) {
    EXPECT_TRUE(vr::paths::is_directory(*folder)) << *folder;
  }
  struct stat st {};
  ASSERT_EQ(::stat(files.work_dir.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: only the owner may enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(vr::paths::exists(files.help));
  EXPECT_FALSE(vr::paths::exists(dir / "home/.local/share/Vantorel/Help"));

  // A file where the work folder should be stops the rest.
  const WorkFiles blocked(dir.write("blocked", "x") + "/Vantorel", data);
  EXPECT_EQ(vr::app::create_work_folders(blocked), blocked.work_dir);
}

TEST(WorkDirectory, StateFollowsTheFiles) {
  vr::test::TempDir dir;
  const WorkFiles files(dir.path());
  vr::app::create_work_folders(files);
  dir.write("Report.vrl", "/a\r\n/b\r\n");
  // Eight header lines, the seventh blank, come before the copies. The rewrite below adds a ninth,
  // "0|/a", a group mark and a path, and that line turns CopyLines on.
  dir.write("Report.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n8\r\n");
  dir.write("Saved/list.txt", "x");
  dir.write("Restored/Restored.dll", "/tmp/x.bak\r\n");
  dir.write("Restored.txt", "report\r\n");
  using vr::Fact;
  {
    const auto state = vr::app::probe(files, {});
    EXPECT_TRUE(state[Fact::UsableList]);
    EXPECT_TRUE(state[Fact::FileList]);
    EXPECT_FALSE(state[Fact::CopyLines]);     // eight lines: a search without copies
    EXPECT_FALSE(state[Fact::SavedLists]);    // only *.vrl counts
    EXPECT_FALSE(state[Fact::StoreEntries]);  // the index alone is no entry
    EXPECT_TRUE(state[Fact::JunkReport]);
  }

  dir.write("Report.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n8\r\n0|/a\r\n");
  dir.write("Saved/list.vrl", "/a\r\n");
  dir.write("Restored/0000", "x");
  dir.write("Report.vrl", "");
  // The facts are a snapshot, so the files changed above need a new probe.
  const auto state = vr::app::probe(files, {});
  EXPECT_TRUE(state[Fact::CopyLines]);
  EXPECT_TRUE(state[Fact::SavedLists]);
  EXPECT_TRUE(state[Fact::StoreEntries]);
  EXPECT_FALSE(state[Fact::UsableList]);  // an empty file list is present but not usable
  EXPECT_TRUE(state[Fact::FileList]);
}
