// The one writer: the rule for a taken name (also one taken while the file was written), links at
// the name, modes, failures that leave the old file, and the journal of its temporaries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_writer.h"
#include "common/journal.h"
#include "common/lines.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;
using vr::test::TempDir;

namespace {

// Sorted, since a directory is listed in no fixed order. Names with a leading dot are listed too,
// so a temporary left behind shows up in the comparisons.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

vr::Fill bytes(int fd, const std::string& text) {
  return vr::write_all(fd, text) ? vr::Fill::done : vr::Fill::unwritable;
}

}  // namespace

TEST(FileWriter, AKeptNameIsNeverReplacedAlsoWhenItIsTakenDuringTheWrite) {
  TempDir dir;
  // Only at_name differs from the defaults; with those, as the next test shows, a file at the name
  // is replaced.
  vr::WriteRules keep;
  keep.at_name = vr::AtName::keep;
  const std::string free = dir / "free.txt";
  EXPECT_EQ(vr::write_file(
                free, [](int fd) { return bytes(fd, "new"); }, keep),
            vr::Written::done);
  EXPECT_EQ(read_file(free), "new");

  const std::string taken = dir.write("taken.txt", "theirs");
  bool filled = false;
  // The comma operator sets the flag and then returns what bytes gives, so filled tells whether
  // the callback ran at all.
  EXPECT_EQ(vr::write_file(
                taken, [&](int fd) { return filled = true, bytes(fd, "mine"); }, keep),
            vr::Written::taken);
  EXPECT_FALSE(filled) << "a name taken before costs no copy";

  // Another program saves at the name while the copy is being written: its file stays.
  const std::string raced = dir / "raced.txt";
  // The callback plays the other program: it saves at the final name while the writer is still
  // filling its own file. Any check made before the fill has passed by then, so only the last
  // step, which gives the file its name, can notice.
  const auto fill = [&](int fd) {
    dir.write("raced.txt", "saved meanwhile");
    return bytes(fd, "mine");
  };
  EXPECT_EQ(vr::write_file(raced, fill, keep), vr::Written::taken);
  EXPECT_EQ(read_file(raced), "saved meanwhile");
  EXPECT_EQ(read_file(taken), "theirs");
  // The full listing also proves that the copy which lost the race was removed.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"free.txt", "raced.txt", "taken.txt"}));
}

TEST(FileWriter, LinksAtTheNameAndModes) {
  TempDir dir;
  const std::string target = dir.write("target.txt", "target");
  const std::string replaced = dir / "replaced";
  const std::string followed = dir / "followed";
  ASSERT_EQ(::symlink(target.c_str(), replaced.c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), followed.c_str()), 0);

  ASSERT_TRUE(vr::replace_file(replaced, "own file"));
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and report a regular file in either
  // case.
  ASSERT_EQ(::lstat(replaced.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
  EXPECT_EQ(read_file(target), "target");

  vr::WriteRules through;
  through.at_name = vr::AtName::replace_target;
  ASSERT_TRUE(vr::replace_file(followed, "through the link", through));
  ASSERT_EQ(::lstat(followed.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
  EXPECT_EQ(read_file(target), "through the link");

  // The replaced file's mode stays; a new file has 0666 less the umask; a given mode wins.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // 0640 differs from what a new file gets under a common umask (0666 less 022 is 0644), so a mode
  // that was not carried over would show.
  ASSERT_TRUE(vr::replace_file(target, "again"));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const std::string fresh = dir / "fresh";
  ASSERT_TRUE(vr::replace_file(fresh, "x"));
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  // The mask 07777 drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 07777, vr::default_file_mode());
  vr::WriteRules given;
  // 0604 is neither the 0640 the file has now nor a usual default, so it can only come from the
  // rules.
  given.mode = 0604;
  ASSERT_TRUE(vr::replace_file(target, "mode given", given));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST(FileWriter, AFailedFillLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.write("Report.txt", "old");
  // The two failures of a fill are told apart: a source that can't be read comes back as
  // unreadable, a target that can't be written as failed. A folder that doesn't exist counts as
  // failed too.
  EXPECT_EQ(vr::write_file(path, [](int) { return vr::Fill::unreadable; }), vr::Written::unreadable);
  EXPECT_EQ(vr::write_file(path, [](int) { return vr::Fill::unwritable; }), vr::Written::failed);
  EXPECT_EQ(vr::write_file(dir / "missing/x.txt", [](int fd) { return bytes(fd, "x"); }),
            vr::Written::failed);
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Report.txt"});
}

// A temporary beside a user's file is in the journal while it exists, and done once it became
// the file or went: settling the journal then removes nothing.
TEST(FileWriter, TemporariesBesideUsersFilesAreJournaled) {
  TempDir dir;
  const std::string work = dir.mkdir("work");
  const std::string users = dir.mkdir("users");
  vr::Journal journal(work + "/Journal.txt");
  vr::WriteRules rules;
  rules.journal = &journal;
  std::string seen_while_writing;
  // The fill runs while the temporary exists, so this is the moment to catch its entry in the
  // journal; after write_file returns the entry is already marked done.
  const auto fill = [&](int fd) {
    seen_while_writing = read_file(journal.path());
    return bytes(fd, "copy");
  };
  ASSERT_EQ(vr::write_file(users + "/a.txt", fill, rules), vr::Written::done);
  // The entry names the temporary by its full path, with the process id in the name: for process
  // 1234 it holds " T ", the folder and then "/.vr-1234-".
  EXPECT_NE(seen_while_writing.find(" T " + users + "/.vr-" + std::to_string(::getpid()) + "-"),
            std::string::npos)
      << seen_while_writing;
  // A failed fill has to close its entry as well, or the settling below would count it.
  EXPECT_EQ(vr::write_file(
                users + "/b.txt", [](int) { return vr::Fill::unwritable; }, rules),
            vr::Written::failed);
  EXPECT_EQ(vr::settle_journal(journal.path()), 0u);
  EXPECT_EQ(read_file(journal.path()), "") << "every entry was done";
  EXPECT_EQ(names_in(users), std::vector<std::string>{"a.txt"});
}
