/*
 * Drives the junk store against real files in a temporary directory and reads the results back
 * from disk. A deposit moves a junk file into a numbered copy and records its source path on the
 * index line of the same position, so copy 2 belongs to the third line. Listing joins lines with
 * copies, and a restore moves a copy back out while its line stays. The tests therefore check two
 * things again and again: numbers and lines still match, and a refused or failed step leaves junk,
 * copies and index untouched. Real faults such as full disks, read-only mounts and links are set
 * up instead of mocks; where one cannot be set up, the test is skipped.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/file_acts.h"
#include "common/file_copy.h"
#include "common/paths.h"
#include "junk/junk_store.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::junk::copy_name;
using vr::junk::JunkStore;
using vr::junk::RestoreResult;
using vr::junk::StoreEntry;
using vr::test::read_file;

namespace {

// Name -> bytes of every entry in a folder; entries that are not regular files are only named
// (reading a FIFO would block).
std::map<std::string, std::string> snapshot(const std::string& folder) {
  // Comparing two of these maps shows added, lost and changed entries at once, which is how the
  // tests prove that a failed step left no trace.
  std::map<std::string, std::string> files;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives the same empty map as an empty folder, so an emptiness
  // check alone does not prove that the folder exists.
  if (!dir) return files;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = vr::paths::join(folder, name);
    // The entry is examined with lstat, so a link counts as "not a file" and its target is never
    // read in its place.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    files[name] = S_ISREG(st.st_mode) ? read_file(path) : "[not a file]";
  }
  ::closedir(dir);
  return files;
}

// Keeps the order of the listing, so comparing with a written-out vector checks the order of the
// entries as well as their numbers.
std::vector<std::size_t> numbers_of(const std::vector<StoreEntry>& entries) {
  std::vector<std::size_t> numbers;
  for (const auto& e : entries) numbers.push_back(e.number);
  return numbers;
}

// A work directory with its store folder and a tree of junk files. Each junk file holds its
// own path, so a stored copy tells whose bytes it holds.
struct Bench {
  // Nothing already on disk is cleared, so a second Bench on the same root sees the first one's
  // store and junk.
  explicit Bench(const std::string& root) : work(root + "/work"), tree(root + "/tree"), store(work) {
    std::filesystem::create_directories(work + "/Restored");
    std::filesystem::create_directories(tree);
  }
  // The name may hold subfolders, which are made first. An existing file of that name is
  // overwritten with its path.
  std::string junk(const std::string& name) const {
    const std::string path = tree + "/" + name;
    std::filesystem::create_directories(vr::paths::parent(path));
    std::ofstream(path, std::ios::binary) << path;
    return path;
  }
  // Makes the file directly in the tree and deposits it under the same name, so it suits names
  // without a subfolder.
  bool deposit_new(const std::string& name) {
    junk(name);
    return store.deposit(tree, name);
  }
  // Every listed entry's stored copy holds the bytes of the file its index line names.
  void expect_aligned() const {
    // Works for files made by junk(), whose bytes are their path, and not for files written with
    // other content. An empty listing passes without a check, so callers also compare the entries
    // or their count.
    for (const auto& e : store.list_entries()) {
      EXPECT_EQ(read_file(store.copy_path(e.number)), e.source_path) << "copy " << e.number;
    }
  }
  // Members are initialised in the order they are declared. The store is built from work, so work
  // has to stay ahead of it.
  std::string work, tree;
  JunkStore store;
};

}  // namespace

TEST(JunkStore, CopyNamesHaveAtLeastFourDigits) {
  // Four is a minimum width and not a limit: 42 is padded to "0042", while 10000 keeps its five
  // digits.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {0, "0000"}, {7, "0007"}, {42, "0042"}, {999, "0999"}, {9999, "9999"}, {10000, "10000"}};
  for (const auto& [k, name] : cases) EXPECT_EQ(copy_name(k), name);
}

TEST(JunkStore, FirstDepositWritesCopyZeroAndAOneLineIndex) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const std::string source = bench.junk("a.tmp");
  ASSERT_EQ(::chmod(source.c_str(), 0444), 0);  // read-only junk goes like any other

  EXPECT_TRUE(bench.store.deposit(bench.tree, "a.tmp"));
  EXPECT_FALSE(vr::paths::exists(source));
  EXPECT_EQ(read_file(bench.work + "/Restored/0000"), source);
  // The index line is the full source path closed by CR LF, without the copy's number; the number
  // follows from the line's position.
  EXPECT_EQ(read_file(bench.work + "/Restored/Restored.dll"), source + "\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((bench.work + "/Restored/0000").c_str(), &st), 0);
  // The source was made 0444, so an owner write bit on the copy shows that the copy got a mode of
  // its own.
  EXPECT_NE(st.st_mode & 0200, 0u) << "the junk file's mode was carried over";

  EXPECT_EQ(bench.store.list_entries(), (std::vector<StoreEntry>{{0, source, "a.tmp"}}));
  EXPECT_TRUE(bench.store.has_entries());
  EXPECT_TRUE(bench.store.index_usable());
}

TEST(JunkStore, NumberingContinuesAcrossRuns) {
  vr::test::TempDir dir;
  Bench first(dir.path());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(first.deposit_new("f" + std::to_string(i) + ".tmp"));

  // A later scan makes its own store object on the same work directory.
  Bench second(dir.path());
  // The new object has five copies and five lines on disk to go by, so the number must be 5.
  // Starting again at 0 would hit an existing copy.
  ASSERT_TRUE(second.deposit_new("late.tmp"));
  EXPECT_EQ(read_file(second.work + "/Restored/0005"), second.tree + "/late.tmp");
  EXPECT_EQ(numbers_of(second.store.list_entries()), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  second.expect_aligned();
}

TEST(JunkStore, NewCopiesStayAlignedWithTheIndexAndNeverOverwrite) {
  struct Case {
    const char* what;
    std::function<void(Bench&)> setup;
    // The numbers listed at the end, counting what is left of the setup's entries and the two new
    // ones.
    std::vector<std::size_t> listed;  // after two more deposits
  };
  const auto rewrite_index = [](Bench& b, const std::string& bytes) {
    std::ofstream(b.store.index_path(), std::ios::binary | std::ios::trunc) << bytes;
  };
  // All cases follow one rule: a new copy takes the first number, at or past the count of index
  // lines, that no copy holds. Numbers passed over still need a line, or the new path would stand
  // on the wrong one; those lines list nothing.
  const std::vector<Case> cases = {
      {"highest copy erased while lower remain",
       [](Bench& b) {
         // Erasing copy 2 leaves three index lines, so the next number is 3 although 2 is free.
         // Reusing 2 would pair the new copy with the old file's line.
         for (int i = 0; i < 3; ++i) b.deposit_new("e" + std::to_string(i));
         b.store.erase_entry(2);
       },
       {0, 1, 3, 4}},
      {"highest copy restored while lower remain",
       [](Bench& b) {
         for (int i = 0; i < 3; ++i) b.deposit_new("r" + std::to_string(i));
         // A failed ASSERT inside this lambda leaves the lambda and not the test, so the checks
         // after setup would still run.
         ASSERT_EQ(b.store.restore_entry(2, b.tree + "/r2", [] { return true; }), RestoreResult::restored);
       },
       {0, 1, 3, 4}},
      {"copies left after the index was dropped",
       [](Bench& b) {
         // Copies 0 and 1 stay without lines. The new ones become 2 and 3, and the old two are not
         // listed since no path is known for them.
         for (int i = 0; i < 2; ++i) b.deposit_new("d" + std::to_string(i));
         b.store.drop_index();
       },
       {2, 3}},
      {"index deleted from outside, with a gap among the copies",
       [](Bench& b) {
         // Copies 0 and 2 remain with no index. The first deposit takes the gap at 1; the index
         // then reaches two lines, 2 is held by a copy, and the second deposit takes 3.
         for (int i = 0; i < 3; ++i) b.deposit_new("g" + std::to_string(i));
         b.store.erase_entry(1);
         ::unlink(b.store.index_path().c_str());
       },
       {1, 3}},
      {"index cut short from outside",
       [&](Bench& b) {
         // One line is left for copies 0, 1 and 2. Counting on from 1 meets copies 1 and 2, so the
         // new numbers are 3 and 4.
         for (int i = 0; i < 3; ++i) b.deposit_new("c" + std::to_string(i));
         rewrite_index(b, b.tree + "/c0\r\n");
       },
       {0, 3, 4}},
      {"index edited so its last line has no line end",
       [&](Bench& b) {
         b.deposit_new("n0");
         rewrite_index(b, b.tree + "/n0");
       },
       {0, 1, 2}},
      {"index with lines added from outside",
       [&](Bench& b) {
         b.deposit_new("x0");
         rewrite_index(b, b.tree + "/x0\r\n/elsewhere/one\r\n/elsewhere/two\n");
       },
       {0, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vr::test::TempDir dir;
    Bench bench(dir.path());
    c.setup(bench);
    // Taken after the setup, so it holds exactly the copies that the two deposits must not touch.
    const auto before = snapshot(bench.store.folder());

    ASSERT_TRUE(bench.deposit_new("new1.tmp"));
    ASSERT_TRUE(bench.deposit_new("new2.tmp"));

    const auto after = snapshot(bench.store.folder());
    for (const auto& [name, bytes] : before) {
      // The index is expected to change with each deposit; the stored copies are not.
      if (name == "Restored.dll") continue;
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_EQ(after.at(name), bytes) << "stored copy " << name << " was overwritten";
    }
    EXPECT_EQ(numbers_of(bench.store.list_entries()), c.listed);
    bench.expect_aligned();
    const auto entries = bench.store.list_entries();
    ASSERT_GE(entries.size(), 2u);
    // Listing follows index order, so the two new deposits must come last and in the order they
    // were made.
    EXPECT_EQ(entries[entries.size() - 2].name, "new1.tmp");
    EXPECT_EQ(entries.back().name, "new2.tmp");
  }
}

TEST(JunkStore, ListingSkipsGoneCopiesAndForeignFiles) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(bench.deposit_new("s" + std::to_string(i) + ".bak"));
  bench.store.erase_entry(1);
  const std::string folder = bench.store.folder();
  // Each name misses the form of a copy name in its own way: no digits, "00001" where copy 1 is
  // "0001", and a letter among digits.
  for (const char* foreign : {"notes.txt", "00001", "12a4"}) {
    std::ofstream(folder + "/" + foreign) << "foreign " << foreign;
  }
  // The index has three lines, so 3 is the next number, and the folder occupies exactly that name.
  // The deposit has to pass over it and take 4.
  ASSERT_EQ(::mkdir((folder + "/0003").c_str(), 0755), 0);  // a folder is no stored copy

  EXPECT_EQ(numbers_of(bench.store.list_entries()), (std::vector<std::size_t>{0, 2}));
  ASSERT_TRUE(bench.deposit_new("s4.bak"));
  EXPECT_EQ(numbers_of(bench.store.list_entries()), (std::vector<std::size_t>{0, 2, 4}));
  bench.expect_aligned();
  for (const char* foreign : {"notes.txt", "00001", "12a4"}) {
    EXPECT_EQ(read_file(folder + "/" + foreign), std::string("foreign ") + foreign);
  }
  EXPECT_TRUE(vr::paths::is_directory(folder + "/0003"));
}

TEST(JunkStore, NumbersPast9999GetMoreDigitsAndAreListed) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  std::string index;
  // Ten thousand blank lines use up the numbers 0 to 9999 without listing anything, so 10000 is
  // reached without making that many files.
  for (int i = 0; i < 10000; ++i) index += "\r\n";
  std::ofstream(bench.store.index_path(), std::ios::binary) << index;

  ASSERT_TRUE(bench.deposit_new("big.tmp"));
  EXPECT_EQ(read_file(bench.store.folder() + "/10000"), bench.tree + "/big.tmp");
  EXPECT_EQ(bench.store.list_entries(),
            (std::vector<StoreEntry>{{10000, bench.tree + "/big.tmp", "big.tmp"}}));
}

TEST(JunkStore, HasEntriesNeedsTheIndexAndACopy) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  EXPECT_FALSE(bench.store.has_entries());
  EXPECT_FALSE(bench.store.index_usable());
  std::ofstream(bench.store.index_path()) << "";
  // Having entries takes both an index and a copy, whereas index_usable() turns true here once the
  // index has content.
  EXPECT_FALSE(bench.store.has_entries()) << "the index alone is one file";
  EXPECT_FALSE(bench.store.index_usable()) << "an empty index";
  ASSERT_TRUE(bench.deposit_new("a.tmp"));
  EXPECT_TRUE(bench.store.has_entries());
  EXPECT_TRUE(bench.store.index_usable());
  bench.store.drop_index();
  EXPECT_FALSE(bench.store.has_entries()) << "a copy without the index";
  EXPECT_TRUE(vr::paths::exists(bench.store.copy_path(0)));
}

TEST(JunkStore, RefusesWhatIsNotAPlainJunkFile) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  ASSERT_EQ(::mkfifo((bench.tree + "/pipe.tmp").c_str(), 0600), 0);
  const std::string target = bench.junk("target.txt");
  ASSERT_EQ(::symlink(target.c_str(), (bench.tree + "/link.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir((bench.tree + "/folder.tmp").c_str(), 0755), 0);
  // A line break in the name would split its path over two index lines and shift every later line
  // against its copy.
  bench.junk("line\nbreak.tmp");
  ASSERT_TRUE(bench.deposit_new("first.tmp"));  // gives the store an index and copy 0000
  const auto store_before = snapshot(bench.store.folder());
  const auto tree_before = snapshot(bench.tree);

  // Besides odd file types, the list holds the store's own files, which must not be deposited into
  // the store. The last pair spells the store folder with "/./", so comparing the folder's text
  // alone would not catch it.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {bench.tree, "pipe.tmp"},       {bench.tree, "link.tmp"},
      {bench.tree, "folder.tmp"},     {bench.tree, "line\nbreak.tmp"},
      {bench.tree, "missing.tmp"},    {bench.store.folder(), "Restored.dll"},
      {bench.store.folder(), "0000"}, {bench.work + "/./Restored", "0000"},
  };
  for (const auto& [folder, name] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(bench.store.deposit(folder, name));
  }
  // Refusal must come without side effects: no copy, no index line, and the refused entries still
  // in place.
  EXPECT_EQ(snapshot(bench.store.folder()), store_before);
  EXPECT_EQ(snapshot(bench.tree), tree_before);
}

namespace {

// Makes the junk file at folder/name undeletable for real: a read-only bind mount as root, a
// folder without write permission otherwise. Empty reason when it worked.
class UndeletableFolder {
 public:
  // Root ignores permission bits, so the two cases need different means. Callers must check
  // reason() before relying on the guard, and must deposit through view(), since under root the
  // original folder stays writable.
  explicit UndeletableFolder(const std::string& folder, const std::string& view) : view_(view) {
    std::filesystem::create_directories(view);
    if (vr::test::is_root()) {
      if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        reason_ = "cannot bind-mount the tree";
        return;
      }
      // Set before the remount, so the destructor detaches the mount even when making it read-only
      // fails.
      mounted_ = true;
      // Linux ignores the read-only flag on the call that creates a bind mount, so a second call
      // has to add it.
      if (::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        reason_ = "cannot remount the bind mount read-only";
      }
      return;
    }
    // Filled only without root; the destructor takes a non-empty path_ as the sign that
    // permissions must be put back.
    path_ = folder;
    view_ = folder;
    // A chmod that succeeds proves little where permissions are not enforced, so access() confirms
    // that writing is really refused.
    if (::chmod(folder.c_str(), 0555) != 0 || ::access(folder.c_str(), W_OK) == 0) {
      reason_ = "cannot take write permission from the tree";
    }
  }
  ~UndeletableFolder() {
    // A lazy detach works even if something still holds the mount busy.
    if (mounted_) ::umount2(view_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::chmod(path_.c_str(), 0755);
  }
  const std::string& reason() const { return reason_; }
  // Where the junk file is seen undeletable.
  const std::string& view() const { return view_; }

 private:
  std::string view_, path_, reason_;
  bool mounted_ = false;
};

}  // namespace

// Both stores matter: with an index, the new line must be taken back; without one, no index file
// may be left behind.
TEST(JunkStore, UndeletableJunkLeavesStoreAndFileAsTheyWere) {
  for (const bool with_index : {false, true}) {
    SCOPED_TRACE(with_index ? "store with an index" : "empty store");
    vr::test::TempDir dir;
    Bench bench(dir.path());
    if (with_index) {
      ASSERT_TRUE(bench.deposit_new("earlier.tmp"));
    }
    const std::string junk = bench.junk("stuck.tmp");
    const auto store_before = snapshot(bench.store.folder());

    // Declared after dir and bench, so it is destroyed first and the tree is writable again before
    // they go.
    UndeletableFolder guard(bench.tree, dir.path() + "/view");
    if (!guard.reason().empty()) {
      // The skip ends the whole test, so the round with an index is not run either.
      GTEST_SKIP() << guard.reason();
    }
    EXPECT_FALSE(bench.store.deposit(guard.view(), "stuck.tmp"));
    // Read by its original path, since the view shows the same file.
    EXPECT_EQ(read_file(junk), junk);
    EXPECT_EQ(snapshot(bench.store.folder()), store_before);
  }
}

TEST(JunkStore, UnreadableJunkLeavesNoStoredCopy) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  ASSERT_TRUE(bench.deposit_new("earlier.tmp"));
  const auto store_before = snapshot(bench.store.folder());
  std::string folder = bench.tree, name = "locked.tmp";
  if (vr::test::is_root()) {
    // Root reads any file it may open; this regular file opens but fails every read at 0.
    folder = "/proc/self";
    name = "mem";
  } else {
    bench.junk(name);
    // Mode 0 keeps the owner from opening the file, while the folder stays writable. The deposit
    // must therefore fail at reading, not at removal.
    ASSERT_EQ(::chmod((folder + "/" + name).c_str(), 0), 0);
  }
  EXPECT_FALSE(bench.store.deposit(folder, name));
  EXPECT_TRUE(vr::paths::exists(folder + "/" + name));
  EXPECT_EQ(snapshot(bench.store.folder()), store_before);
}

namespace {}  // namespace

TEST(JunkStore, FullStoreDiskRaisesCopyErrorAndKeepsTheJunk) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const vr::test::SmallDisk disk(bench.store.folder(), "64k");
  if (!disk.reason().empty()) {
    GTEST_SKIP() << disk.reason();
  }
  // 200 KiB against a 64k disk, so the copy itself runs out of room. The file lies in the bench's
  // tree, outside the small disk.
  const std::string junk = dir.write("tree/huge.tmp", std::string(200 * 1024, 'j'));

  // A copy that fails for lack of room raises an error, unlike a refused file or an unwritable
  // index, where deposit returns false.
  EXPECT_THROW(bench.store.deposit(bench.tree, "huge.tmp"), vr::CopyError);
  EXPECT_EQ(read_file(junk).size(), 200u * 1024);
  EXPECT_TRUE(snapshot(bench.store.folder()).empty()) << "a partial copy or an index is left";
}

TEST(JunkStore, IndexThatCannotBeWrittenUndoesTheDeposit) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const vr::test::SmallDisk disk(bench.store.folder(), "64k");
  if (!disk.reason().empty()) {
    GTEST_SKIP() << disk.reason();
  }
  // The copy takes the whole disk, so the new index gets no room.
  const std::string junk = dir.write("tree/fills.tmp", std::string(64 * 1024, 'f'));

  // The copy succeeds here and the index fails, so the finished copy must be removed again and the
  // junk left where it was.
  EXPECT_FALSE(bench.store.deposit(bench.tree, "fills.tmp"));
  EXPECT_EQ(read_file(junk).size(), 64u * 1024);
  EXPECT_TRUE(snapshot(bench.store.folder()).empty());
}

TEST(JunkStore, RestoreAsksOnlyForAnExistingFile) {
  struct Case {
    const char* what;
    bool existing;
    bool answer;
    RestoreResult result;
    // The stored bytes and the user's bytes differ, so this tells which file won.
    const char* final_bytes;  // at the path afterwards
  };
  const std::vector<Case> cases = {
      {"free path", false, false, RestoreResult::restored, "stored"},
      {"existing file kept", true, false, RestoreResult::declined, "user's own"},
      {"existing file replaced", true, true, RestoreResult::restored, "stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vr::test::TempDir dir;
    Bench bench(dir.path());
    const std::string source = dir.write("tree/doc.bak", "stored");
    ASSERT_TRUE(bench.store.deposit(bench.tree, "doc.bak"));
    if (c.existing) dir.write("tree/doc.bak", "user's own");
    const std::string index_before = read_file(bench.store.index_path());

    int asked = 0;
    const auto result = bench.store.restore_entry(0, source, [&] {
      ++asked;
      return c.answer;
    });
    EXPECT_EQ(result, c.result);
    // The question is put once if a file stands at the path, and not at all if the path is free.
    EXPECT_EQ(asked, c.existing ? 1 : 0);
    EXPECT_EQ(read_file(source), c.final_bytes);
    EXPECT_EQ(vr::paths::exists(bench.store.copy_path(0)), result != RestoreResult::restored);
    // Removing the line would move the following lines up by one and pair them with the wrong
    // copies.
    EXPECT_EQ(read_file(bench.store.index_path()), index_before) << "the index line stays";
    EXPECT_EQ(snapshot(bench.tree).size(), 1u) << "a temporary file was left beside the target";
  }
}

TEST(JunkStore, RestoreFailuresKeepTheStoredCopy) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const std::string source = bench.junk("gone/x.tmp");
  ASSERT_TRUE(bench.store.deposit(bench.tree + "/gone", "x.tmp"));
  std::filesystem::remove_all(bench.tree + "/gone");
  // Passed where the restore must end before any question; being called at all fails the test,
  // whatever it returns.
  const auto never = [] {
    ADD_FAILURE() << "no question is due";
    return true;
  };

  // The folder of the path is gone: the copy back raises the error and the copy stays.
  EXPECT_THROW(bench.store.restore_entry(0, source, never), vr::CopyError);
  EXPECT_EQ(read_file(bench.store.copy_path(0)), source);

  // A folder stands at the path: nothing to replace a folder with.
  const std::string folder = bench.tree + "/standing";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // A folder at the target gives a result of failed, while a missing parent folder raised
  // CopyError above.
  EXPECT_EQ(bench.store.restore_entry(0, folder, never), RestoreResult::failed);
  EXPECT_TRUE(vr::paths::is_directory(folder));
  EXPECT_EQ(read_file(bench.store.copy_path(0)), source);

  // No stored copy: nothing is created.
  bench.store.erase_entry(0);
  EXPECT_FALSE(vr::paths::exists(bench.store.copy_path(0)));
  EXPECT_EQ(bench.store.restore_entry(0, bench.tree + "/new.tmp", never), RestoreResult::failed);
  EXPECT_FALSE(vr::paths::exists(bench.tree + "/new.tmp"));
}

// Index lines are outside text: a line naming a folder that is a link, or holding "..", restores
// nowhere; the error is the copy's, and the stored copy stays.
TEST(JunkStore, RestoreWritesOnlyWhereTheIndexLineSays) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const std::string other = dir.mkdir("other");
  bench.junk("linkdir/y.old");
  bench.junk("t/x.old");
  ASSERT_TRUE(bench.store.deposit(bench.tree + "/linkdir", "y.old"));
  ASSERT_TRUE(bench.store.deposit(bench.tree + "/t", "x.old"));
  // The index as a hand edit or a swap after the scan leaves it.
  ASSERT_EQ(std::rename((bench.tree + "/linkdir").c_str(), (bench.tree + "/linkdir.real").c_str()), 0);
  ASSERT_EQ(::symlink(other.c_str(), (bench.tree + "/linkdir").c_str()), 0);
  // From tree/t the two ".." lead to the test's own directory, so following them would create
  // x.old beside the tree; that path is checked below.
  const std::string dotdot = bench.tree + "/t/../../x.old";
  {
    std::ofstream index(bench.store.index_path(), std::ios::binary | std::ios::trunc);
    index << bench.tree << "/linkdir/y.old\r\n" << dotdot << "\r\n";
  }
  const auto entries = bench.store.list_entries();
  ASSERT_EQ(entries.size(), 2u);
  const auto never = [] {
    ADD_FAILURE() << "no question is due";
    return true;
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.source_path);
    EXPECT_THROW(bench.store.restore_entry(entry.number, entry.source_path, never), vr::CopyError);
    EXPECT_TRUE(vr::paths::exists(bench.store.copy_path(entry.number))) << "the stored copy stays";
  }
  EXPECT_EQ(vr::paths::count_files(other), 0u);
  EXPECT_FALSE(vr::paths::exists(dir / "x.old"));
  EXPECT_FALSE(vr::paths::exists(bench.tree + "/x.old"));
}

TEST(JunkStore, ALinkInPlaceOfTheStoreFolderMovesNothing) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const std::string elsewhere = dir.mkdir("elsewhere");
  // The constructor made a real folder, which has to go before a link can take its name.
  std::filesystem::remove_all(bench.store.folder());
  ASSERT_EQ(::symlink(elsewhere.c_str(), bench.store.folder().c_str()), 0);
  EXPECT_FALSE(bench.store.folder_is_real());
  const std::string junk = bench.junk("a.tmp");
  EXPECT_FALSE(bench.store.deposit(bench.tree, "a.tmp"));
  EXPECT_EQ(read_file(junk), junk);
  EXPECT_TRUE(snapshot(elsewhere).empty()) << "no copy and no index in the link's target";
}

TEST(JunkStoreConcurrency, TwoInstancesDepositingAtOnceLoseNothing) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  // With 300 deposits on each side the two processes overlap for long enough that a number or
  // index line claimed twice is likely to show.
  constexpr int kPerInstance = 300;
  for (const char* tree : {"a", "b"}) {
    for (int i = 0; i < kPerInstance; ++i) bench.junk(std::string(tree) + "/j" + std::to_string(i) + ".tmp");
  }
  std::vector<pid_t> children;
  for (const char* tree : {"a", "b"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A store object per deposit, as the scan makes them.
      int moved = 0;
      for (int i = 0; i < kPerInstance; ++i) {
        // deposit returns a bool, so the sum counts successes. The child reports through its exit
        // status and leaves by _exit, which skips the test program's exit handlers and buffered
        // output copied by the fork.
        moved += JunkStore(bench.work).deposit(bench.tree + "/" + tree, "j" + std::to_string(i) + ".tmp");
      }
      ::_exit(moved == kPerInstance ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an instance saw a deposit fail";
  }
  // Read after both children have ended, so the listing is final: 600 entries are expected.
  const auto entries = bench.store.list_entries();
  EXPECT_EQ(entries.size(), 2u * kPerInstance);
  bench.expect_aligned();
  std::set<std::string> sources;
  // A set drops repeats, so a path recorded twice would bring the count below 600 even if the
  // number of entries were right.
  for (const auto& e : entries) sources.insert(e.source_path);
  EXPECT_EQ(sources.size(), 2u * kPerInstance) << "every junk file under its own line";
  for (const char* tree : {"a", "b"}) {
    for (int i = 0; i < kPerInstance; ++i) {
      const std::string path = bench.tree + "/" + tree + "/j" + std::to_string(i) + ".tmp";
      EXPECT_TRUE(sources.count(path)) << path << " moved but not restorable";
    }
  }
}

TEST(JunkStore, ALinkAtTheIndexNameIsReplacedAndItsTargetKept) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  const std::string users = dir.write("user/diary.txt", "dear diary");
  ASSERT_EQ(::symlink(users.c_str(), bench.store.index_path().c_str()), 0);
  ASSERT_TRUE(bench.deposit_new("a.tmp"));
  struct stat st {};
  // lstat looks at the name itself; stat would follow a remaining link and report the diary as a
  // regular file.
  ASSERT_EQ(::lstat(bench.store.index_path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_file(bench.store.index_path()), bench.tree + "/a.tmp\r\n");
  EXPECT_EQ(read_file(users), "dear diary");
  bench.expect_aligned();
}

// The junk file grows after its stored copy was complete (40 bytes appended at the deposit's last
// instant, between the check of the opened file and its removal): it is not deleted, and the store
// and the index are as they were. The next deposit of it, unchanged, takes it whole.
TEST(JunkStore, AJunkFileThatGrowsAfterItsCopyStays) {
  vr::test::TempDir dir;
  Bench bench(dir.path());
  ASSERT_TRUE(bench.deposit_new("first.old"));
  const auto store_before = snapshot(bench.work + "/Restored");
  const std::string big = bench.junk("big.old");
  const std::string grown = read_file(big) + std::string(40, '+');
  // The hook runs inside deposit and refers to the local path, so it must be cleared before the
  // test ends, and before the second deposit, which would otherwise see the file grow again.
  vr::set_before_move([&] { std::ofstream(big, std::ios::binary | std::ios::app) << std::string(40, '+'); });
  EXPECT_FALSE(bench.store.deposit(bench.tree, "big.old"));
  vr::set_before_move(nullptr);
  EXPECT_EQ(read_file(big), grown) << "the 40 bytes are kept";
  EXPECT_EQ(snapshot(bench.work + "/Restored"), store_before);
  EXPECT_EQ(snapshot(bench.tree), (std::map<std::string, std::string>{{"big.old", grown}}));

  EXPECT_TRUE(bench.store.deposit(bench.tree, "big.old"));
  // Number 1 follows first.old at 0, so the failed attempt used up neither a number nor an index
  // line.
  EXPECT_EQ(read_file(bench.store.copy_path(1)), grown);
  EXPECT_TRUE(snapshot(bench.tree).empty());
}
