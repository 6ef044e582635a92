/*
 * Runs FileList on real files and compares the bytes on disk, so line ends and untouched old
 * content are checked as well as return values. Apart from the naming test, each test gives its
 * list a fresh temporary folder and then takes it through a chain of calls, where a later check
 * relies on the state left by the earlier ones. Write failures are real ones, made with a
 * read-only bind mount or a very small disk, and those tests are skipped where the machine cannot
 * provide them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_copy.h"
#include "scan/file_list.h"
#include "scan_test_support.h"
#include "temp_dir.h"

using vr::scan::FileList;
using vr::test::read_file;
using vr::test::TempDir;

TEST(FileList, NamesUnderTheWorkDirectory) {
  const FileList list("/opt/vr");
  EXPECT_EQ(list.path(), "/opt/vr/Report.vrl");
  EXPECT_EQ(list.backup_path(), "/opt/vr/File.dll");
  EXPECT_EQ(list.leftover_path(), "/opt/vr/Report1.vrl");
}

TEST(FileList, WriteAppendReadAndRemove) {
  TempDir work;
  const FileList list(work.path());
  EXPECT_FALSE(list.present());
  EXPECT_FALSE(list.usable());
  EXPECT_TRUE(list.read().empty());

  ASSERT_TRUE(list.write({"/music/a.mp3", "/music/Rock/B.MP3"}));
  EXPECT_EQ(read_file(list.path()), "/music/a.mp3\r\n/music/Rock/B.MP3\r\n");
  ASSERT_TRUE(list.append({"/music/a.mp3"}));  // an addition does not look at the existing lines
  EXPECT_EQ(read_file(list.path()), "/music/a.mp3\r\n/music/Rock/B.MP3\r\n/music/a.mp3\r\n");
  // Reading strips the CR LF but keeps the order and the duplicate, so three lines on disk come
  // back as three entries.
  EXPECT_EQ(list.read(), vr::PackedLines({"/music/a.mp3", "/music/Rock/B.MP3", "/music/a.mp3"}));
  EXPECT_EQ(list.count(), 3u);
  EXPECT_TRUE(list.present());
  EXPECT_TRUE(list.usable());

  ASSERT_TRUE(list.write({"/x"}));  // write replaces
  EXPECT_EQ(read_file(list.path()), "/x\r\n");

  EXPECT_TRUE(list.remove());
  EXPECT_FALSE(list.present());
  EXPECT_TRUE(list.remove());        // nothing left is success
  EXPECT_TRUE(list.append({"/y"}));  // appending creates a missing list
  EXPECT_EQ(read_file(list.path()), "/y\r\n");
}

// The count is the number of line ends, plus one when text follows the last of them or when the
// file is empty: "/a\r\n/b" has one line end and a tail, so 2. A count above zero does not imply a
// usable list, since an empty file counts 1 and is still not usable.
TEST(FileList, CountingRule) {
  struct Case {
    const char* bytes;  // nullptr: no file
    std::size_t count;
    bool usable;
  };
  const Case cases[] = {
      {nullptr, 0, false},    // missing
      {"", 1, false},         // an empty file counts one line
      {"/a\r\n/b", 2, true},  // edited by hand: the last line lacks CR LF
      {"/a\r\n/b\r\n", 2, true},
      {"/a\n/b\n", 2, true},  // LF alone ends a line too
      {"\r\n", 1, true},
      {"/a\r\n\r\n", 2, true},  // an empty last line is a line
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the missing case cannot find a file left by another.
    TempDir work;
    const FileList list(work.path());
    if (c.bytes) work.write("Report.vrl", c.bytes);
    // The null case must be told apart here, because building a std::string from nullptr is
    // undefined. PrintToString shows CR and LF as escapes in the trace.
    SCOPED_TRACE(c.bytes ? testing::PrintToString(std::string(c.bytes)) : "missing");
    EXPECT_EQ(list.count(), c.count);
    EXPECT_EQ(list.usable(), c.usable);
    EXPECT_EQ(list.present(), c.bytes != nullptr);
  }
}

TEST(FileList, BackupAndRestoreByteForByte) {
  TempDir work;
  const FileList list(work.path());
  // Bytes as the file system gave them, not valid UTF-8, and a last line without CR LF.
  const std::string before = "/data/\xcf\xf0\xe8\xe2\xe5\xf2.txt\r\n/data/\xd0\x9f\xd1\x80.doc\r\n/data/last";
  work.write("Report.vrl", before);

  ASSERT_TRUE(list.make_backup());
  EXPECT_TRUE(list.backup_present());
  EXPECT_EQ(read_file(list.backup_path()), before);

  ASSERT_TRUE(list.append({"/added/one", "/added/two"}));
  // Proves that the append changed the file; otherwise the comparison after the restore would also
  // pass if the restore did nothing.
  ASSERT_NE(read_file(list.path()), before);
  ASSERT_TRUE(list.restore_backup());
  EXPECT_EQ(read_file(list.path()), before);

  EXPECT_TRUE(list.delete_backup());
  EXPECT_FALSE(list.backup_present());
  // As with the list itself, deleting a backup that is already gone counts as success.
  EXPECT_TRUE(list.delete_backup());
}

TEST(FileList, BackupOfAMissingSourceLeavesTheDestinationAlone) {
  TempDir work;
  const FileList list(work.path());
  work.write("File.dll", "old backup\r\n");
  EXPECT_FALSE(list.make_backup());  // no file list
  EXPECT_EQ(read_file(list.backup_path()), "old backup\r\n");

  // The old backup has to go first, or the restore below would have a source to copy.
  list.delete_backup();
  work.write("Report.vrl", "/kept\r\n");
  EXPECT_FALSE(list.restore_backup());  // no backup
  EXPECT_EQ(read_file(list.path()), "/kept\r\n");
}

TEST(FileList, DeleteLeftoverTouchesNothingElse) {
  TempDir work;
  const FileList list(work.path());
  work.write("Report1.vrl", "/old\r\n");
  work.write("Report.vrl", "/a\r\n");
  EXPECT_TRUE(list.delete_leftover());
  EXPECT_FALSE(std::filesystem::exists(list.leftover_path()));
  EXPECT_EQ(read_file(list.path()), "/a\r\n");
  EXPECT_TRUE(list.delete_leftover());
}

TEST(FileList, BackupThatCannotBeCreatedRaisesCopyError) {
  if (!vr::test::is_root()) GTEST_SKIP() << "needs root to make a read-only bind mount";
  TempDir work;
  work.write("Report.vrl", "/a\r\n");
  const std::string view = work.mkdir("view");
  // The folder is mounted on its own subfolder, so the Report.vrl written above is readable
  // through the view while File.dll cannot be created there. That makes the destination the
  // failing side, which raises CopyError, whereas a missing source only returns false.
  vr::scan::test::ReadOnlyBind bind(work.path(), view);
  if (!bind.mounted()) GTEST_SKIP() << "cannot make a read-only bind mount here";
  const FileList list(view);
  try {
    list.make_backup();
    // Reached only when make_backup returns normally; without it the test would pass with no
    // exception at all.
    ADD_FAILURE() << "no CopyError";
  } catch (const vr::CopyError& error) {
    EXPECT_EQ(error.destination(), view + "/File.dll");
  }
  EXPECT_FALSE(list.backup_present());
}

TEST(FileList, FailedWritesReportFailureAndKeepTheOldList) {
  TempDir dir;
  const std::string work = dir.mkdir("work");
  // Declared after dir, so it is destroyed before the folder it sits on.
  vr::test::SmallDisk disk(work, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  const FileList list(work);
  // One path of 7 + 200 + 4 = 211 characters, 213 bytes with its CR LF, which fits easily.
  const std::vector<std::string> old = {"/music/" + std::string(200, 'a') + ".mp3"};
  ASSERT_TRUE(list.write(old));
  const std::string old_bytes = read_file(list.path());
  // Far more than the disk holds: the list would be cut in the middle of a path.
  const std::vector<std::string> many(2000, "/music/" + std::string(100, 'b') + ".mp3");
  // Each line takes 113 bytes, so 2000 of them need 226,000 bytes against the 65,536 of the disk.
  // The write runs out of space part way, and the old 213 bytes must still be there afterwards.
  EXPECT_FALSE(list.write(many));
  EXPECT_EQ(read_file(list.path()), old_bytes);
  // An append that fails must not leave some of its new lines behind the old ones.
  EXPECT_FALSE(list.append(many));
  EXPECT_EQ(read_file(list.path()), old_bytes);
}

TEST(FileList, WritesOnAReadOnlyFolderReportFailure) {
  if (!vr::test::is_root()) GTEST_SKIP() << "needs root to make a read-only bind mount";
  TempDir work;
  const std::string view = work.mkdir("view");
  vr::test::ReadOnlyBind bind(work.path(), view);
  if (!bind.mounted()) GTEST_SKIP() << "cannot make a read-only bind mount here";
  const FileList list(view);
  EXPECT_FALSE(list.write({"/a"}));
  EXPECT_FALSE(list.append({"/a"}));
  EXPECT_FALSE(list.present());
}

TEST(FileList, LinksAtTheWorkFileNamesAreReplacedAndTheirTargetsKept) {
  TempDir dir;
  const std::string work = dir.mkdir("work");
  const std::string users = dir.write("user/thesis.txt", "years of work");
  const FileList list(work);
  // Clears the name first, because symlink fails when something is already there, such as the file
  // left by the step before.
  const auto plant = [&](const std::string& at) {
    ::unlink(at.c_str());
    ASSERT_EQ(::symlink(users.c_str(), at.c_str()), 0);
  };
  const auto is_file = [](const std::string& at) {
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link to the text file and report a
    // regular file even if the link had not been replaced.
    return ::lstat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  plant(list.path());
  EXPECT_TRUE(list.write({"/a"}));
  EXPECT_TRUE(is_file(list.path()));
  plant(list.path());
  EXPECT_TRUE(list.append({"/b"}));
  EXPECT_TRUE(is_file(list.path()));
  // Only the new line is present: the text behind the link was not taken over as old list content.
  EXPECT_EQ(read_file(list.path()), "/b\r\n");
  plant(list.backup_path());
  EXPECT_TRUE(list.make_backup());
  EXPECT_TRUE(is_file(list.backup_path()));
  EXPECT_EQ(read_file(list.backup_path()), "/b\r\n");
  // Checked last, so it covers write, append and make_backup together: writing through any of the
  // three links would have changed this text.
  EXPECT_EQ(read_file(users), "years of work");
}
