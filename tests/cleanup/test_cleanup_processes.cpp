// The cleanup run in real processes (tests/cleanup/cleanup_driver.cpp): two instances started
// together on one tree with opposite keep rules never take both copies of a pair, on one work
// folder or on two; and an instance killed (SIGKILL) during every act leaves, once the next start
// settled its journal, no temporary file, no .trashinfo without its file, every pair with its
// kept file and a log line for every act that was done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cleanup/export_list.h"
#include "common/fd_io.h"
#include "common/file_acts.h"
#include "common/file_copy.h"
#include "common/file_writer.h"
#include "common/journal.h"
#include "common/lines.h"
#include "junk/junk_store.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::test::read_file;
using vr::test::TempDir;

namespace {

// A driver process, waiting on its standard input for the start.
class Driver {
 public:
  explicit Driver(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      std::vector<char*> argv;
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(CLEANUP_DRIVER, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    start_ = in[1];
    output_ = out[0];
  }
  ~Driver() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }
  void go() {
    ::write(start_, "g", 1);
    ::close(start_);
  }
  void kill() { ::kill(pid_, SIGKILL); }
  // Waits for its end: the exit status as waitpid gives it.
  int finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    char buffer[256];
    for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;) printed_.append(buffer, n);
    ::close(output_);
    return status;
  }
  const std::string& printed() const { return printed_; }

 private:
  pid_t pid_ = -1;
  int start_ = -1, output_ = -1;
  bool reaped_ = false;
  std::string printed_;
};

// n pairs of equal files, keep/i.txt and drop/i.txt, each pair's bytes its own, and the list.
struct Pairs {
  Pairs(TempDir& dir, const std::string& tree, int n)
      : keep(dir.mkdir(tree + "/keep")), drop(dir.mkdir(tree + "/drop")) {
    std::string list_text;
    for (int i = 0; i < n; ++i) {
      const std::string name = std::to_string(i) + ".txt";
      const std::string bytes = "the bytes of pair " + std::to_string(i) + "\n";
      dir.write(tree + "/keep/" + name, bytes);
      dir.write(tree + "/drop/" + name, bytes);
      contents.push_back(bytes);
      list_text += keep + "/" + name + "\n" + drop + "/" + name + "\n\n";
    }
    list = dir.write(tree + ".list", list_text);
  }
  std::string keep, drop, list;
  std::vector<std::string> contents;
};

std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().filename().string().rfind(".vr-", 0) == 0) found.push_back(it->path());
  }
  return found;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Two instances start together, one keeping keep/ and one keeping drop/, each with the other's
// files as its copies: no pair ever loses both files, over many runs and every act.
TEST(CleanupProcesses, TwoInstancesWithOppositeKeepRulesNeverTakeBothCopies) {
  constexpr int kRounds = 12, kPairs = 400;
  int both_done = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool one_work_folder = round % 2 == 0;
    const char* act = round % 3 == 0 ? "delete" : round % 3 == 1 ? "trash" : "hardlink";
    SCOPED_TRACE(std::string(act) + (one_work_folder ? ", one work folder" : ", two work folders"));
    TempDir dir;
    Pairs pairs(dir, "tree", kPairs);
    const std::string work_a = dir.mkdir("work-a"), work_b = one_work_folder ? work_a : dir.mkdir("work-b");
    const std::string trash = dir / "data/Trash";
    Driver a({"cleanup_driver", work_a, trash, act, pairs.keep, pairs.list});
    Driver b({"cleanup_driver", work_b, trash, act, pairs.drop, pairs.list});
    a.go();
    b.go();
    ASSERT_EQ(a.finish(), 0) << a.printed();
    ASSERT_EQ(b.finish(), 0) << b.printed();
    for (int i = 0; i < kPairs; ++i) {
      const std::string name = "/" + std::to_string(i) + ".txt";
      const bool keep_there = read_file(pairs.keep + name) == pairs.contents[i];
      const bool drop_there = read_file(pairs.drop + name) == pairs.contents[i];
      ASSERT_TRUE(keep_there || drop_there)
          << "pair " << i << " lost both files; " << a.printed() << b.printed();
      if (std::string(act) == "hardlink") {
        ASSERT_TRUE(keep_there && drop_there) << "a link keeps both names";
      }
    }
    if (a.printed() != "done 0 skipped " + std::to_string(kPairs) + "\n" &&
        b.printed() != "done 0 skipped " + std::to_string(kPairs) + "\n") {
      ++both_done;  // both acted on some pairs: they really ran at once
    }
    EXPECT_TRUE(temporaries_in(dir.path()).empty());
  }
  std::cerr << "rounds in which both instances acted: " << both_done << " of " << kRounds << "\n";
}

// A run killed at the instant of its first, second or tenth move, or at a random moment, for
// every act: after the journal is settled (as the next start does), nothing is left beside the
// files, every kept file is whole, every copy is either untouched or done, the trash holds no
// .trashinfo without its file, and every act done has its log line.
TEST(CleanupProcesses, AKillDuringEveryActLeavesNothingAfterTheNextStart) {
  std::vector<std::string> acts = {"trash", "delete", "hardlink"};
  TempDir btrfs_dir;
  const std::string btrfs = btrfs_dir.mkdir("btrfs");
  vr::test::BtrfsImage image(btrfs_dir / "btrfs.img", btrfs);
  if (image.reason().empty()) {
    acts.push_back("clone");
  } else {
    std::cerr << "clone not killed: " << image.reason() << "\n";
  }
  std::mt19937 random(12345);
  for (const std::string& act : acts) {
    for (const int kill_at : {1, 2, 10, 0}) {  // 0: at a random moment
      SCOPED_TRACE(act + ", kill " +
                   (kill_at ? "at move " + std::to_string(kill_at) : std::string("at random")));
      TempDir local;
      TempDir& dir = act == "clone" ? btrfs_dir : local;
      const std::string tree = act == "clone" ? "btrfs/tree" + std::to_string(kill_at) : "tree";
      const int n = kill_at ? 20 : 3000;
      Pairs pairs(dir, tree, n);
      const std::string work = dir.mkdir(tree + "-work");
      const std::string trash = dir / (tree + "-data/Trash");
      std::vector<std::string> args = {"cleanup_driver", work, trash, act, pairs.keep, pairs.list};
      if (kill_at) args.push_back(std::to_string(kill_at));
      std::vector<ino_t> before;
      for (int i = 0; i < n; ++i) before.push_back(inode_of(pairs.drop + "/" + std::to_string(i) + ".txt"));
      Driver driver(args);
      driver.go();
      if (!kill_at) {
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 30000));
        driver.kill();
      }
      const int status = driver.finish();
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
          << "the run ended first: " << driver.printed();

      vr::settle_journal(work + "/Journal.txt");
      EXPECT_EQ(temporaries_in(dir / tree), std::vector<std::string>{});
      const auto log = vr::lines::read(work + "/Cleanup.txt").value_or(std::vector<std::string>{});
      std::size_t done = 0;
      for (int i = 0; i < n; ++i) {
        const std::string name = "/" + std::to_string(i) + ".txt";
        ASSERT_EQ(read_file(pairs.keep + name), pairs.contents[i]) << "kept file " << i;
        const std::string copy = pairs.drop + name;
        const bool same_bytes = read_file(copy) == pairs.contents[i];
        const bool untouched = same_bytes && inode_of(copy) == before[i];
        bool replaced = !std::filesystem::exists(copy);
        if (act == "hardlink") replaced = inode_of(copy) == inode_of(pairs.keep + name);
        if (act == "clone") replaced = same_bytes && inode_of(copy) != before[i];
        ASSERT_TRUE(untouched || replaced) << "copy " << i;
        if (replaced) ++done;
      }
      std::size_t logged = 0;
      for (const auto& line : log) {
        if (line.find("\t" + act + "\t") != std::string::npos) ++logged;
      }
      EXPECT_EQ(logged, done) << "every act done has its line, and only those";
      if (act == "trash") {
        std::vector<std::string> infos, files;
        for (const auto& name : names_in(trash + "/info")) infos.push_back(name.substr(0, name.size() - 10));
        files = names_in(trash + "/files");
        EXPECT_EQ(infos, files) << "each .trashinfo with its file, each file with its .trashinfo";
        EXPECT_EQ(files.size(), done);
      }
      EXPECT_EQ(read_file(work + "/Journal.txt"), "");
    }
  }
}

// The other writes beside a user's files: the copy of the F5 command into the copy folder, a
// junk file restored into its folder, an export beside its target. A process killed at the
// instant of the write's last rename, or while a large copy is being written, leaves a temporary
// there; the next start's settling of the journal removes it, and nothing else.
TEST(CleanupProcesses, AKillDuringAWriteBesideAUsersFileLeavesNothingAfterTheNextStart) {
  TempDir dir;
  const std::string work = dir.mkdir("work");
  dir.mkdir("work/Restored");
  const std::string journal_path = work + "/Journal.txt";
  const std::string source = dir.write("tree/photo.jpg", "the photo's bytes");
  const std::string big = dir.write("tree/big.bin", std::string(256 << 20, 'b'));
  const std::string copies = dir.mkdir("copies");
  const std::string restored_into = dir.mkdir("restore");
  dir.write("restore/junk.tmp", "junk bytes");
  vr::junk::JunkStore store(work);
  ASSERT_TRUE(store.deposit(restored_into, "junk.tmp"));
  const std::string users = dir.write("export/mine.txt", "the user's own file");

  const auto copy_with = [&](const std::string& from, const std::string& to) {
    vr::Journal journal(journal_path);
    vr::WriteRules rules;
    rules.at_name = vr::AtName::keep;
    rules.journal = &journal;
    struct stat st {};
    const vr::Fd in = vr::open_regular(from, vr::Links::refuse, AT_FDCWD, &st);
    vr::copy_open_file(in.get(), st, to, rules);
  };
  struct Case {
    const char* name;
    std::string folder;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"the copy to the copy folder", copies, [&] { copy_with(source, copies + "/photo.jpg"); }},
      {"a restore", restored_into,
       [&] { vr::junk::JunkStore(work).restore_entry(0, restored_into + "/junk.tmp", [] { return true; }); }},
      {"an export", dir / "export",
       [&] {
         vr::Journal journal(journal_path);
         vr::cleanup::write_export(dir / "export/copies.json", {}, vr::cleanup::ExportFormat::Json, &journal);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = names_in(c.folder);
    const pid_t killed = vr::test::run_in_dead_process([&] {
      vr::set_before_move([] { ::raise(SIGKILL); });
      c.write();
    });
    ASSERT_GT(killed, 0);
    ASSERT_EQ(temporaries_in(c.folder).size(), 1u) << "the kill left its temporary";
    EXPECT_EQ(vr::settle_journal(journal_path), 1u);
    EXPECT_EQ(names_in(c.folder), before);
  }
  EXPECT_EQ(read_file(users), "the user's own file");

  // Killed while 256 MiB are being copied: as soon as its temporary is there.
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t copying = ::fork();
  if (copying == 0) {
    copy_with(big, copies + "/big.bin");
    ::_exit(0);
  }
  while (temporaries_in(copies).empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  ::kill(copying, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(copying, &status, 0), copying);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before the kill";
  EXPECT_EQ(temporaries_in(copies).size(), 1u);
  EXPECT_EQ(vr::settle_journal(journal_path), 1u);
  EXPECT_EQ(names_in(copies), std::vector<std::string>{});
  EXPECT_EQ(read_file(journal_path), "");
}
