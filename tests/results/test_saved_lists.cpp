/*
 * Runs SavedLists against real files and checks the outcome by reading bytes back from disk. Apart
 * from the two name checks at the top, the tests build a Work, which holds a live pair (Report.vrl
 * and Report.txt) next to a Saved folder; saving copies the live pair into Saved, and opening
 * brings a saved pair back over the live one. Failures are provoked for real, with a tiny disk, a
 * process killed in mid-save, or a folder standing where a file is expected. Order matters in the
 * disk tests, because what lay in Saved before the disk appeared is not visible on it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/file_acts.h"
#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "real_faults.h"
#include "results/saved_lists.h"
#include "temp_dir.h"
#include "test_texts.h"

using vr::results::OpenEnd;
using vr::results::SavedLists;
using vr::test::NumberTexts;
using vr::test::read_file;

namespace {

// Text #n reads "T<n>".
const std::string kHeader =
    "L1\r\n/data\r\nL3\r\n*.*\r\nПроверено папок: 1\r\nПроверено файлов: 4\r\n\r\nL8\r\n";

// A work folder with a Saved folder, a file list and a copy list.
struct Work {
  // Declaration order matters: files is built from dir and saved from files, and members are
  // initialised in this order. Destruction runs backwards, so the temporary folder goes last.
  vr::test::TempDir dir;
  vr::WorkFiles files{dir.mkdir("work")};
  SavedLists saved{files};
  // The Saved folder is made first; the live pair follows, so a test can save at once. The copy
  // list is the eight header lines and then rows of the form mark|path.
  Work() {
    saved.make_folder();
    dir.write("work/Report.vrl", "/data/a\r\n/data/b\r\n");
    dir.write("work/Report.txt", kHeader + "0|/data/a\r\n0|/data/b\r\n");
  }
  std::string saved_file(const std::string& name) const { return vr::paths::join(files.saved, name); }
  // Writes straight into Saved without going through SavedLists, so a test can start from states
  // such as half a pair.
  void lay(const std::string& name, const std::string& bytes) const {
    dir.write("work/Saved/" + name, bytes);
  }
};

}  // namespace

// The name is the last part of the field's path. NumberTexts renders text 161 as "T161", so that
// result means the name came from the texts and not from the field, while "Report" is the fallback
// for an empty field or a folder count.
TEST(SavedLists, SuggestedNameFromTheSearchFolderField) {
  NumberTexts texts;
  struct Case {
    const char* field;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"", "Report"},
      {"12 T174", "Report"},  // a field that counts folders
      {"/", "T161"},          // the root
      {"T195", "T161"},       // no folder separator before the last character
      {"/home/u/Music/Rock", "Rock"},
      {"/data", "data"},
      {"/home/u/Фото", "Фото"},
  };
  for (const auto& c : cases) EXPECT_EQ(vr::results::suggested_list_name(c.field, texts), c.name) << c.field;
}

// Refused are names of only spaces and tabs, the exact names "." and "..", and names holding a
// slash or a NUL. Leading dots and outer blanks alone do no harm: "..a", ".hidden" and " x " pass.
TEST(SavedLists, BlankNamesAndNamesThatWouldLeaveTheFolderAreRefused) {
  for (const char* good : {"Rock", "Диск", "a.b", "..a", "with blank", ".hidden", " x "}) {
    EXPECT_TRUE(vr::results::is_valid_list_name(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "../up", "a/b", "/abs", "x/", " ", "   ", "\t", " \t "}) {
    EXPECT_FALSE(vr::results::is_valid_list_name(bad)) << bad;
  }
  // The explicit length of 3 keeps the NUL inside the string; built from the bare literal it would
  // end after "a".
  EXPECT_FALSE(vr::results::is_valid_list_name(std::string("a\0b", 3)));
}

TEST(SavedLists, ListsSortedWithoutCaseAndOnlyPairsAreOpenable) {
  Work work;
  work.lay("b.vrl", "");
  work.lay("b.txt", "");
  work.lay("A.vrl", "");  // no companion
  work.lay("c.txt", "");
  // Expected to be absent from the lists below: the extension is matched in lower case only.
  work.lay("d.VRL", "");
  work.lay("Ё.vrl", "");
  work.lay("Ё.txt", "");
  // A folder and a symbolic link carry the right extension too, yet neither counts as a saved
  // list.
  work.dir.mkdir("work/Saved/folder.vrl");
  ASSERT_EQ(::symlink(work.saved_file("b.vrl").c_str(), work.saved_file("link.vrl").c_str()), 0);

  EXPECT_EQ(work.saved.list_files(), (std::vector<std::string>{"A.vrl", "b.vrl", "Ё.vrl"}));
  EXPECT_EQ(work.saved.names(), (std::vector<std::string>{"A", "b", "Ё"}));
  // A.vrl drops out here because there is no A.txt beside it, and c.txt never appears because it
  // has no file list.
  EXPECT_EQ(work.saved.openable_entries(), (std::vector<std::string>{"b.vrl", "Ё.vrl"}));
  EXPECT_EQ(vr::results::companion_of("Ё.vrl"), "Ё.txt");
}

TEST(SavedLists, SavingCopiesAndReplaces) {
  Work work;
  work.lay("x.vrl", "old list\r\n");
  work.lay("x.txt", "old copies\r\n");
  ASSERT_TRUE(work.saved.save_file_list("x"));
  ASSERT_TRUE(work.saved.save_copy_list("x"));
  EXPECT_EQ(read_file(work.saved_file("x.vrl")), read_file(work.files.file_list));
  EXPECT_EQ(read_file(work.saved_file("x.txt")), read_file(work.files.copy_list));
  EXPECT_EQ(vr::paths::count_files(work.files.saved), 2u) << "no temporary file is left";

  // With the live list gone the save reports false instead of throwing, and must not leave an
  // empty y.vrl behind.
  vr::paths::remove_file(work.files.file_list);
  EXPECT_FALSE(work.saved.save_file_list("y"));
  EXPECT_FALSE(vr::paths::exists(work.saved_file("y.vrl")));
}

TEST(SavedLists, EditedCopyListIsTheHeaderAndTheRows) {
  Work work;
  work.lay("x.txt", "old copies\r\n");
  // Marks and paths are parallel, so dropping the non-absolute "relative" must drop its mark as
  // well; /data/d keeps its own "1". The header comes from the live Report.txt, not from the old
  // x.txt being replaced.
  work.saved.save_edited_copy_list("x", {"0", "0", "1", "1"}, {"/data/a", "/data/b", "relative", "/data/d"});
  EXPECT_EQ(read_file(work.saved_file("x.txt")), kHeader + "0|/data/a\r\n0|/data/b\r\n1|/data/d\r\n");

  // A short copy list still gives eight header lines.
  work.dir.write("work/Report.txt", "L1\r\n/data\r\n");
  work.saved.save_edited_copy_list("x", {"0", "0"}, {"/data/a", "/data/b"});
  EXPECT_EQ(read_file(work.saved_file("x.txt")),
            "L1\r\n/data\r\n\r\n\r\n\r\n\r\n\r\n\r\n0|/data/a\r\n0|/data/b\r\n");
}

// The two files of a save appear together: where the second cannot be written, the first is not
// put in place either.
TEST(SavedLists, BothFilesOfASaveOrNeither) {
  Work work;
  const std::string saved = work.files.saved;
  vr::test::SmallDisk disk(saved, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  // Each row takes 110 bytes (2 for "0|", 106 for the path, 2 for the line end), so 1000 rows need
  // 110,000 bytes and overflow the 64k disk. The file list has only 18 bytes and fits, so it is
  // the copy list that fails.
  const std::vector<std::string> many(1000, "/data/" + std::string(100, 'p'));
  vr::results::SaveParts parts{true, vr::results::SaveParts::Copies::rows,
                               std::vector<std::string>(1000, "0"), many};
  EXPECT_THROW(work.saved.save("new", parts), vr::CopyError);
  EXPECT_EQ(vr::paths::count_files(saved), 0u) << "neither file, nor a temporary";

  // The same request with two rows now fits, which shows that the failed attempt did not block the
  // name.
  parts.marks = {"0", "0"};
  parts.paths = {"/data/a", "/data/b"};
  const auto end = work.saved.save("new", parts);
  EXPECT_TRUE(end.file_list && end.copies);
  EXPECT_EQ(read_file(work.saved_file("new.vrl")), read_file(work.files.file_list));
  EXPECT_EQ(read_file(work.saved_file("new.txt")), kHeader + "0|/data/a\r\n0|/data/b\r\n");
  EXPECT_EQ(vr::paths::count_files(saved), 2u);
}

// A save that replaces a pair, killed at each of its renames: the list offered under the name, if
// any, is the old pair or the new one, never the old file list with the new copy list.
TEST(SavedLists, ASaveKilledBetweenItsFilesNeverOffersAMixedPair) {
  // A pair takes two renames, one per file, so both points are tried with a fresh Work each time.
  for (int kill_at = 1; kill_at <= 2; ++kill_at) {
    SCOPED_TRACE("killed at rename " + std::to_string(kill_at));
    Work work;
    work.lay("x.vrl", "old list\r\n");
    work.lay("x.txt", "old copies\r\n");
    const vr::results::SaveParts parts{true, vr::results::SaveParts::Copies::copy_list, {}, {}};
    // The save needs a process of its own because SIGKILL cannot be caught: no destructor or
    // cleanup gets to run, and the folder stays exactly as the kill left it.
    const pid_t killed = vr::test::run_in_dead_process([&] {
      int moves = 0;
      vr::set_before_move([&] {
        if (++moves == kill_at) ::raise(SIGKILL);
      });
      work.saved.save("x", parts);
    });
    // Without a save that really ran, the untouched old pair would satisfy the checks below.
    ASSERT_GT(killed, 0);
    const auto entries = work.saved.openable_entries();
    // Offering nothing is acceptable: a list whose companion is missing is not openable, so the
    // user cannot load a mixture.
    if (entries.empty()) continue;
    ASSERT_EQ(entries, std::vector<std::string>{"x.vrl"});
    const std::string list = read_file(work.saved_file("x.vrl"));
    const std::string copies = read_file(work.saved_file("x.txt"));
    const bool old_pair = list == "old list\r\n" && copies == "old copies\r\n";
    const bool new_pair =
        list == read_file(work.files.file_list) && copies == read_file(work.files.copy_list);
    EXPECT_TRUE(old_pair || new_pair) << "file list: " << list << "copy list: " << copies;
  }
}

TEST(SavedLists, AFailedSaveLeavesTheSavedListAsItWas) {
  Work work;
  work.lay("x.vrl", "old list\r\n");
  work.lay("x.txt", "old copies\r\n");
  const std::string saved = work.files.saved;
  // The originals are set aside before the small disk covers Saved, then copied onto it, so that
  // the failing saves have something to replace.
  const std::string keep = work.dir.mkdir("keep");
  ASSERT_TRUE(vr::copy_file(work.saved_file("x.vrl"), keep));
  ASSERT_TRUE(vr::copy_file(work.saved_file("x.txt"), keep));
  vr::test::SmallDisk disk(saved, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  ASSERT_TRUE(vr::copy_file(keep + "/x.vrl", saved));
  ASSERT_TRUE(vr::copy_file(keep + "/x.txt", saved));
  // At 204,800 bytes the file list alone exceeds the disk, so this time the single-file save fails
  // too.
  work.dir.write("work/Report.vrl", std::string(200 * 1024, 'a'));
  const std::vector<std::string> many(1000, "/data/" + std::string(100, 'p'));

  EXPECT_THROW(work.saved.save_file_list("x"), vr::CopyError);
  EXPECT_THROW(work.saved.save_edited_copy_list("x", std::vector<std::string>(1000, "0"), many),
               vr::CopyError);
  // Read before unmounting: the folder underneath still holds the first x.vrl and x.txt, which
  // would match whatever the saves had done.
  const std::string list_after = read_file(work.saved_file("x.vrl"));
  const std::string copies_after = read_file(work.saved_file("x.txt"));
  const std::size_t files_after = vr::paths::count_files(saved);
  disk.unmount();
  // Compared as a plain condition so that a failure prints a size rather than up to 200 KiB of
  // text.
  EXPECT_TRUE(list_after == "old list\r\n") << list_after.size() << " bytes";
  EXPECT_TRUE(copies_after == "old copies\r\n") << copies_after.size() << " bytes";
  EXPECT_EQ(files_after, 2u) << "no partial copy is left";
}

TEST(SavedLists, OpeningPutsBothFilesInPlace) {
  Work work;
  work.lay("x.vrl", "/saved/a\r\n");
  work.lay("x.txt", "saved copies\r\n");
  // Opening takes the entry with its extension, as openable_entries returns it, whereas saving
  // takes the bare name.
  const auto outcome = work.saved.open("x.vrl");
  EXPECT_EQ(outcome.end, OpenEnd::opened);
  EXPECT_EQ(read_file(work.files.file_list), "/saved/a\r\n");
  EXPECT_EQ(read_file(work.files.copy_list), "saved copies\r\n");
  EXPECT_EQ(read_file(work.saved_file("x.vrl")), "/saved/a\r\n") << "the saved list stays";
  // Only files directly in the work folder count; the two in Saved are not included.
  EXPECT_EQ(vr::paths::count_files(work.files.work_dir), 2u) << "no temporary file is left";
}

// Opening is all or nothing: if either half cannot be read or replaced, the live file list must
// keep its old bytes.
TEST(SavedLists, OpeningReplacesNothingWhenAPartFails) {
  struct Case {
    const char* what;
    bool companion_is_folder;  // a companion that cannot be read
    bool copy_list_is_folder;  // a copy list that cannot be deleted
    OpenEnd end;
  };
  const std::vector<Case> cases = {
      {"unreadable companion", true, false, OpenEnd::unreadable},
      {"copy list cannot be deleted", false, true, OpenEnd::copy_list_kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Work work;
    work.lay("x.vrl", "/saved/a\r\n");
    if (c.companion_is_folder) {
      // A folder under the companion's name exists but cannot be read as a file.
      work.dir.mkdir("work/Saved/x.txt");
    } else {
      work.lay("x.txt", "saved copies\r\n");
    }
    if (c.copy_list_is_folder) {
      vr::paths::remove_file(work.files.copy_list);
      work.dir.mkdir("work/Report.txt");
    }
    const std::string list_before = read_file(work.files.file_list);
    const auto outcome = work.saved.open("x.vrl");
    EXPECT_EQ(outcome.end, c.end);
    if (c.end == OpenEnd::unreadable) {
      EXPECT_EQ(outcome.unreadable, work.saved_file("x.txt"));
    }
    EXPECT_EQ(read_file(work.files.file_list), list_before);
    // Where Report.txt was turned into a folder, only Report.vrl is left to count; otherwise both
    // live files are still there, with no temporary beside them.
    EXPECT_EQ(vr::paths::count_files(work.files.work_dir), c.copy_list_is_folder ? 1u : 2u);
  }
}

// A missing companion is not a failure: the live copy list stays as it was and the outcome says
// that only the file list changed.
TEST(SavedLists, OpeningWithoutCompanionReplacesOnlyTheFileList) {
  Work work;
  work.lay("x.vrl", "/saved/a\r\n");
  const std::string copies_before = read_file(work.files.copy_list);
  EXPECT_EQ(work.saved.open("x.vrl").end, OpenEnd::file_list_only);
  EXPECT_EQ(read_file(work.files.file_list), "/saved/a\r\n");
  EXPECT_EQ(read_file(work.files.copy_list), copies_before);
}

// Removal goes by the .vrl entry and takes the companion along; y has none, and that must not stop
// it.
TEST(SavedLists, RemovingDeletesBothFiles) {
  Work work;
  work.lay("x.vrl", "");
  work.lay("x.txt", "");
  work.lay("y.vrl", "");
  work.saved.remove("x.vrl");
  work.saved.remove("y.vrl");
  EXPECT_EQ(vr::paths::count_files(work.files.saved), 0u);
}
