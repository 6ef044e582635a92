// The journal of acts beside a user's files: what a process that died half-way through an act
// left is put right at the next start, every kind of act at every point where it can die; what a
// running process has in hand is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_writer.h"
#include "common/journal.h"
#include "common/temporary_files.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;
using vr::test::TempDir;

namespace {

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// lstat, so a link would give its own inode and not that of its target; 0 means there is nothing
// at the name.
ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

vr::FileIdentity identity_at(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return vr::identity_of(st);
}

}  // namespace

TEST(Journal, FieldsCarryAnyBytes) {
  // Blanks and line ends divide the journal, so a field may hold none of them. The percent sign
  // must be escaped as well: a literal "%41" written as it stands would be read back as "A".
  for (const std::string& bytes : {std::string(""), std::string("plain/path.txt"), std::string("two words"),
                                   std::string("100% sure"), std::string("line\nbreak\r"),
                                   std::string("lat\xe9in"), std::string("%41"), std::string("\x7f\x01")}) {
    const std::string field = vr::journal_field(bytes);
    EXPECT_EQ(field.find_first_of(" \n\r"), std::string::npos) << field;
    EXPECT_EQ(vr::journal_field_bytes(field), bytes) << field;
  }
  // An escape cut short, one with digits that aren't hexadecimal and a lone percent sign give no
  // value, not a guess at the bytes.
  for (const char* malformed : {"%4", "%zz", "a%"})
    EXPECT_EQ(vr::journal_field_bytes(malformed), std::nullopt);
}

// A writer killed with its temporary beside a user's file: the temporary goes at the next start;
// one of a process that still runs stays, and so does its entry.
TEST(Journal, TemporariesOfKilledWritersGoThoseOfLiveOnesStay) {
  TempDir dir;
  const std::string users = dir.mkdir("users");
  const std::string journal_path = dir / "Journal.txt";
  dir.write("users/photo.jpg", "the user's file");

  // The pipe brings the temporary's name to the parent and also makes it wait: the read returns
  // only once the child has created the file, or has died and closed its end.
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t live = ::fork();
  if (live == 0) {
    vr::Journal journal(journal_path);
    const vr::Fd folder = vr::open_folder(users);
    auto temp = vr::TemporaryFile::create(folder.get(), users, &journal);
    // The child leaves by _exit, so it never runs on into the rest of the test program it was
    // forked from.
    if (!temp) ::_exit(1);
    const std::string name = temp.value().name() + "\n";
    if (!vr::write_all(channel[1], name)) ::_exit(1);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  ::close(channel[1]);
  char buffer[256] = {};
  // One byte less than the buffer is read, so the zero at its end stays and the text is
  // terminated.
  ASSERT_GT(::read(channel[0], buffer, sizeof buffer - 1), 0);
  ::close(channel[0]);
  std::string live_name(buffer);
  live_name.pop_back();
  int status = 0;
  // WUNTRACED returns as soon as the child has stopped itself. From here on it is alive but
  // frozen, with its temporary and its open entry in place.
  ASSERT_EQ(::waitpid(live, &status, WUNTRACED), live);

  const pid_t killed = vr::test::run_in_dead_process([&] {
    vr::Journal journal(journal_path);
    const vr::Fd folder = vr::open_folder(users);
    // Ends the process inside the fill, so no destructor removes the temporary and no line marks
    // its entry as done.
    const auto fill = [](int fd) {
      vr::write_all(fd, std::string(100000, 'x'));
      ::_exit(9);  // dies in the middle of the copy
      return vr::Fill::done;
    };
    vr::write_file_in(folder.get(), users, "copy.jpg", fill,
                      vr::WriteRules{vr::AtName::keep, true, false, {}, &journal});
  });
  ASSERT_GT(killed, 0);
  ASSERT_EQ(names_in(users).size(), 3u) << "the photo and two temporaries";

  // Counts the entries it put right: the dead writer's one, not that of the stopped process.
  EXPECT_EQ(vr::settle_journal(journal_path), 1u);
  EXPECT_EQ(names_in(users), (std::vector<std::string>{live_name, "photo.jpg"}));
  // Journal lines start with the id of the process that wrote them, so this finds the entry that
  // was kept.
  EXPECT_NE(read_file(journal_path).find(std::to_string(live) + " "), std::string::npos);

  ::kill(live, SIGKILL);
  // Reaped before the next settling, because a killed child that nobody has waited for still holds
  // its process id.
  ASSERT_EQ(::waitpid(live, &status, 0), live);
  EXPECT_EQ(vr::settle_journal(journal_path), 1u);
  EXPECT_EQ(names_in(users), std::vector<std::string>{"photo.jpg"});
  EXPECT_EQ(read_file(journal_path), "");
  EXPECT_EQ(read_file(users + "/photo.jpg"), "the user's file");
}

// A journal kept open through a run: a settling by another start (which rewrites the journal under
// its lock) between two of its lines loses none of them, and the later ones follow on.
TEST(Journal, AJournalKeptOpenLosesNoLineToASettling) {
  TempDir dir;
  const std::string journal_path = dir / "Journal.txt";
  vr::Journal journal(journal_path);
  journal.keep_open(true);
  const auto first = journal.temporary(dir / "first.tmp");
  ASSERT_NE(first.number, 0u);
  // The dead process leaves an entry that has to be settled, which is what makes the settling
  // rewrite the journal while this one is held open.
  const pid_t dead = vr::test::run_in_dead_process([&] {
    vr::Journal other(journal_path);
    other.temporary(dir / "dead.tmp");
    ::_exit(0);
  });
  ASSERT_GT(dead, 0);
  EXPECT_EQ(vr::settle_journal(journal_path), 1u);
  // Written through the journal opened before the rewrite; it must land in the file now at the
  // path, not in one that was replaced. The entry for first is closed the same way, that for
  // second after keep_open has ended.
  const auto second = journal.temporary(dir / "second.tmp");
  ASSERT_TRUE(journal.done(first));
  journal.keep_open(false);
  ASSERT_TRUE(journal.done(second));
  EXPECT_TRUE(journal.writable());

  std::vector<std::string> kinds;
  const std::string text = read_file(journal_path);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(from, end - from);
    // Every line left must be this process's own, so the dead one's entry is gone.
    EXPECT_EQ(line.rfind(std::to_string(::getpid()) + " ", 0), 0u) << line;
    // The three nested finds step over three blanks and so drop the first three fields: "77 a b T
    // /x" becomes "T /x", and a line that ends in D becomes "D".
    kinds.push_back(line.substr(line.find(' ', line.find(' ', line.find(' ') + 1) + 1) + 1));
    from = end + 1;
  }
  const std::string own = "T " + vr::journal_field(dir / "");
  EXPECT_EQ(kinds, (std::vector<std::string>{own + "first.tmp", own + "second.tmp", "D", "D"}));
}

// Each act's journal entry, with the process dead at each point of the act: the settling puts the
// file back where the act was not finished and writes the log line where it was.
TEST(Journal, EveryActDeadAtEveryPointIsPutRight) {
  // The order matters: the steps below run when point >= moved, so finished includes the move.
  enum Point { before_move, moved, finished };
  struct Case {
    const char* act;
    Point point;
  };
  // The trash act has no finished case, since nothing is left to do after its move.
  const Case cases[] = {
      {"aside", before_move}, {"aside", moved},       {"aside", finished},    {"exchange", before_move},
      {"exchange", moved},    {"exchange", finished}, {"trash", before_move}, {"trash", moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.act) + " " + std::to_string(c.point));
    TempDir dir;
    const std::string journal_path = dir / "Journal.txt";
    const std::string log = dir / "Cleanup.txt";
    const std::string kept = dir.write("tree/a/f.txt", "equal bytes");
    const std::string copy = dir.write("tree/b/f.txt", "equal bytes");
    const ino_t copy_inode = inode_of(copy);
    // Beside the copy, so each rename stays within one file system.
    const std::string temp = dir / ("tree/b/" + vr::next_temporary_name());
    const std::string info = dir.mkdir("Trash/info") + "/f.txt.trashinfo";
    const std::string trashed = dir.mkdir("Trash/files") + "/f.txt";

    const pid_t died = vr::test::run_in_dead_process([&] {
      vr::Journal journal(journal_path);
      const std::string line = std::string(c.act) + " done\r\n";
      if (std::string(c.act) == "aside") {
        // The entry is written before the move. Dead between the two, the process leaves a note of
        // a move that never happened, which can be dropped; the other way round, a moved file
        // would have no record of where it belongs.
        journal.aside(temp, copy, identity_at(copy), log, line);
        if (c.point >= moved) ::rename(copy.c_str(), temp.c_str());
        if (c.point == finished) ::unlink(temp.c_str());
      } else if (std::string(c.act) == "exchange") {
        ::link(kept.c_str(), temp.c_str());
        // The identity given is that of the file about to arrive at the copy's name, here the new
        // link to the kept file; aside gives that of the file about to leave it.
        journal.exchange(temp, copy, identity_at(temp), log, line);
        // RENAME_EXCHANGE swaps both names in one step, so the copy's name is never empty;
        // afterwards the old copy stands at the temporary name until it is unlinked.
        if (c.point >= moved) ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, copy.c_str(), RENAME_EXCHANGE);
        if (c.point == finished) ::unlink(temp.c_str());
      } else {
        // The info file comes first, so a death before the move leaves it with no trashed file;
        // the settling then has to remove it.
        vr::write_file(info, [](int fd) {
          return vr::write_all(fd, "[Trash Info]\n") ? vr::Fill::done : vr::Fill::unwritable;
        });
        journal.trash(info, trashed, log, line);
        if (c.point >= moved) ::rename(copy.c_str(), trashed.c_str());
      }
    });
    ASSERT_GT(died, 0);
    EXPECT_EQ(vr::settle_journal(journal_path), 1u);

    // A trash act is complete once the file has moved. The other two still have a temporary to
    // unlink, so a death at moved is undone: the copy goes back and no log line is written.
    const bool complete = c.point == finished || (std::string(c.act) == "trash" && c.point == moved);
    EXPECT_EQ(read_file(log), complete ? std::string(c.act) + " done\r\n" : "");
    EXPECT_EQ(read_file(kept), "equal bytes");
    // A completed exchange keeps a file at the copy's name, so only aside and trash leave the
    // folder empty.
    const bool copy_gone = complete && std::string(c.act) != "exchange";
    EXPECT_EQ(names_in(dir / "tree/b"),
              copy_gone ? std::vector<std::string>{} : std::vector<std::string>{"f.txt"})
        << "no temporary stays";
    if (!complete) {
      // Both files hold equal bytes, so the contents couldn't tell the copy from a link to the
      // kept file; the inode can.
      EXPECT_EQ(inode_of(copy), copy_inode) << "the copy is back at its name, itself";
      EXPECT_EQ(read_file(copy), "equal bytes");
    }
    if (std::string(c.act) == "exchange" && complete) {
      EXPECT_EQ(inode_of(copy), inode_of(kept));
    }
    if (std::string(c.act) == "trash") {
      EXPECT_EQ(std::filesystem::exists(info), complete);
    }
    EXPECT_EQ(read_file(journal_path), "");
  }
}
