/*
 * Checks the names given to temporary files and the removal of those whose maker is gone. A name
 * carries the id of the process that made it, and temporary_owner reads it back. Real processes
 * act as makers, and ready has to be awaited before one is killed or its files are looked for. The
 * last test adds time to the question, since an id can be taken again by a later process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "common/fd_io.h"
#include "common/file_writer.h"
#include "common/paths.h"
#include "common/temporary_files.h"
#include "real_faults.h"
#include "temp_dir.h"

namespace {

TEST(TemporaryFiles, OnlyTheProgramsOwnNamesCarryAnOwner) {
  struct Case {
    const char* name;
    pid_t owner;  // 0: none
  };
  // An owner needs a process id above 0 in digits alone and then exactly six letters or digits:
  // "abcde" is one short, "abcdefg" one too many.
  const Case cases[] = {
      {".vr-123-abcXY9", 123}, {".vr-1-000000", 1},  {".vr-XXXXXX", 0},     {".vr-abcdef", 0},
      {".vr--abcdef", 0},      {".vr-12-abcde", 0},  {".vr-12-abcdefg", 0}, {".vr-0-abcdef", 0},
      {".vr-12a-abcdef", 0},   {".vr-12-abc.ef", 0}, {"x.vr-12-abcdef", 0}, {".vantorel-0.part", 0},
      {"Report.vrl", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vr::temporary_owner(c.name).value_or(0), c.owner) << c.name;

  vr::test::TempDir dir;
  const vr::Fd folder = vr::open_folder(dir.path());
  auto temp = vr::TemporaryFile::create(folder.get(), dir.path(), nullptr);
  ASSERT_TRUE(temp);
  EXPECT_EQ(vr::paths::parent(temp.value().path()), dir.path());
  EXPECT_TRUE(vr::paths::is_regular_file(temp.value().path()));
  EXPECT_EQ(vr::temporary_owner(temp.value().name()), ::getpid());
  // Names are never given out twice by one process.
  EXPECT_NE(vr::next_temporary_name(), vr::next_temporary_name());
  // This call only proposes a name; unlike TemporaryFile::create, it leaves nothing on disk.
  const std::string unused = vr::unused_temporary_beside(dir / "Report.vrl");
  EXPECT_EQ(vr::temporary_owner(vr::paths::file_name(unused)), ::getpid());
  EXPECT_FALSE(vr::paths::exists(unused));
}

TEST(TemporaryFiles, OnlyThoseOfKilledProcessesAreRemoved) {
  vr::test::TempDir dir;
  const std::string target = dir / "Report.vrl";
  vr::test::TemporaryWriter killed({target}, std::string(1 << 20, 'x'));
  vr::test::TemporaryWriter zombie({target}, "z");
  vr::test::TemporaryWriter alive({target}, "a");
  ASSERT_TRUE(killed.ready(1) && zombie.ready(1) && alive.ready(1));
  const vr::Fd held = vr::open_folder(dir.path());
  auto own_file = vr::TemporaryFile::create(held.get(), dir.path(), nullptr);
  ASSERT_TRUE(own_file);
  const std::string own = own_file.value().path();
  killed.kill(true);
  // A zombie still occupies its process id, so asking only whether the id exists would take it for
  // alive.
  zombie.kill(false);

  // Named like a dead process's files, but not regular files of the folder: they stay.
  const std::string dead = vr::paths::file_name(killed.temporaries()[0]);
  // Swaps the last six characters and keeps the dead process's id: ".vr-123-abcXY9" would become
  // ".vr-123-link00".
  const std::string link = dir / (dead.substr(0, dead.size() - 6) + "link00");
  const std::string folder = dir.mkdir(dead.substr(0, dead.size() - 6) + "fold00");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string older = dir.write(".vr-AbC123", "a temporary file of the old naming");

  // The two are the files of killed and zombie.
  EXPECT_EQ(vr::remove_leftover_temporaries(dir.path()), 2u);
  EXPECT_FALSE(vr::paths::exists(killed.temporaries()[0]));
  EXPECT_FALSE(vr::paths::exists(zombie.temporaries()[0]));
  for (const std::string& kept : {alive.temporaries()[0], own, folder, older}) {
    EXPECT_TRUE(vr::paths::exists(kept)) << kept;
  }
  struct stat st {};
  // lstat sees the link itself, whether or not its target exists.
  EXPECT_EQ(::lstat(link.c_str(), &st), 0);
}

TEST(TemporaryFiles, AProcessThatStartedAfterTheFileChangedIsNotItsMaker) {
  vr::test::TemporaryWriter other({}, "");
  ASSERT_TRUE(other.ready(0));
  const long long now = std::time(nullptr);
  // A process already running at the time of the change may be the maker, so it is not gone.
  EXPECT_FALSE(vr::process_gone(other.pid(), now));
  EXPECT_TRUE(vr::process_gone(other.pid(), now - 60));  // its id was taken again since
  // The calling process is not gone even for a time of 0, long before it started.
  EXPECT_FALSE(vr::process_gone(::getpid(), 0));
  other.kill(true);
  EXPECT_TRUE(vr::process_gone(other.pid(), now));
}

}  // namespace
