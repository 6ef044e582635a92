/*
 * Checks the two steps that settle the language at program start. choose_startup_language judges
 * the stored path by its place and existence and answers with a StartupChoice; load_startup_table
 * then reads that file, falls back to the default file when the table is incomplete, and writes
 * the default file where the choice or its state calls for it. Because the first step does not
 * look into the file, a short file passes it and is caught by the second. Most load tests run both
 * steps in order on a TempDir and then compare the default file byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lang/default_language.h"
#include "lang/startup_language.h"
#include "temp_dir.h"

namespace vr::lang {
namespace {

using vr::WorkFiles;
using vr::test::read_file;
using vr::test::TempDir;

// A language file with the given number of entries, "<prefix>0", "<prefix>1", ...
std::string language_file(const std::string& name, int entries, const std::string& prefix) {
  // The blank line and "@Form1" give no entries, so the table has exactly the given number and
  // entry n reads prefix plus n: with 324 entries and "en" the last is "en323".
  std::string text = name + "\r\n\r\n@Form1\r\n";
  for (int i = 0; i < entries; ++i) text += "&" + prefix + std::to_string(i) + "\r\n";
  return text;
}

TEST(ChooseStartupLanguage, KeepsOnlyAnExistingFileOneFolderBelowTheWorkDirectory) {
  const std::string work = "/opt/vantorel";
  const std::string fallback = "/opt/vantorel/Language/VR51_Rus.lvr";
  // Most refused paths are listed as existing too, so it is their place that rules them out and
  // not a missing file.
  const std::set<std::string> existing = {
      fallback,
      "/opt/vantorel/Language/English.lvr",
      "/opt/vantorel/Extra/English.lvr",
      "/opt/vantorel/Language/sub/English.lvr",
      "/opt/vantorel/English.lvr",
      "/old/vantorel/Language/VR51_Rus.lvr",
      "/opt/Vantorel/Language/English.lvr",
      "/opt/vantorel2/Language/English.lvr",
  };
  // Passing the check in keeps this test off the disk, so the paths need not exist on the machine.
  const auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  struct Case {
    std::optional<std::string> stored;
    bool kept;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false},  // no value
      {"", false},            // empty value
      {fallback, true},       // the default file itself
      {"/opt/vantorel/Language/English.lvr", true},
      {"/opt/vantorel/Extra/English.lvr", true},          // any subfolder will do
      {"/opt/vantorel/Language/Missing.lvr", false},      // deleted file
      {"/old/vantorel/Language/VR51_Rus.lvr", false},     // program moved elsewhere
      {"/opt/vantorel/Language/sub/English.lvr", false},  // two levels down
      {"/opt/vantorel/English.lvr", false},               // in the work directory itself
      {"/opt/Vantorel/Language/English.lvr", false},      // compared with case
      {"/opt/vantorel2/Language/English.lvr", false},     // a name that only begins alike
      {"English.lvr", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<none>"));
    const StartupChoice choice = choose_startup_language(WorkFiles(work), c.stored, exists);
    if (c.kept) {
      // A kept path comes back unchanged, with no default file to write and the third value empty.
      EXPECT_EQ(choice, (StartupChoice{*c.stored, false, std::nullopt}));
    } else {
      // Every refusal has the same result: the default file is chosen, has to be written, and is
      // given again as the third value.
      EXPECT_EQ(choice, (StartupChoice{fallback, true, fallback}));
    }
  }
}

TEST(ChooseStartupLanguage, InstalledKeepsAFileOfTheWorkFolderOrOfTheShippedData) {
  // With a second folder for shipped data, a file one folder below either of them is kept. The
  // fallback still lies in the first, the work folder.
  const WorkFiles files("/home/u/.local/share/Vantorel", "/usr/share/vantorel");
  const std::string fallback = "/home/u/.local/share/Vantorel/Language/VR51_Rus.lvr";
  // Every path counts as existing, so place alone decides the cases below.
  const auto exists = [](const std::string&) { return true; };
  for (const std::string& kept :
       std::vector<std::string>{"/usr/share/vantorel/Language/VR51_Eng.lvr", fallback}) {
    EXPECT_EQ(choose_startup_language(files, kept, exists), (StartupChoice{kept, false, std::nullopt}));
  }
  // A portable folder's file, or one further down the data folder.
  for (const char* refused : {"/opt/build/Vantorel/Language/VR51_Eng.lvr", "/usr/share/Language/x.lvr",
                              "/usr/share/vantorel/Help/Russian/x.lvr/y.lvr"}) {
    EXPECT_EQ(choose_startup_language(files, refused, exists), (StartupChoice{fallback, true, fallback}));
  }
}

TEST(ChooseStartupLanguage, OnDiskAFolderIsNoLanguageFile) {
  TempDir work;
  const std::string file = work.write("Language/English.lvr", language_file("English", 324, "e"));
  const std::string folder = work.mkdir("Language/Folder.lvr");
  // Without a third argument the choice looks at the real disk, where the folder exists but is not
  // a file and is therefore refused.
  EXPECT_EQ(choose_startup_language(WorkFiles(work.path()), file).path, file);
  EXPECT_TRUE(choose_startup_language(WorkFiles(work.path()), folder).write_default_file);
}

TEST(LoadStartupTable, MissingValueWritesAndLoadsTheDefaultFile) {
  TempDir work;
  // An edited default file is replaced whole when the choice says so.
  work.write("Language/VR51_Rus.lvr", language_file("Edited", 400, "edited"));
  const StartupChoice choice = choose_startup_language(WorkFiles(work.path()), std::nullopt);
  const LanguageTable table = load_startup_table(work.path(), choice);
  EXPECT_EQ(read_file(work / "Language/VR51_Rus.lvr"), default_language_file_bytes());
  // 324 and not 400: the table comes from the file just written and not from the edited one.
  EXPECT_EQ(table.size(), 324u);
  EXPECT_EQ(table.text(T::FileMenu), "Файл");
}

// A stored complete file is loaded; the default file is left as it is where it exists (edits
// kept) and written where it is missing, as in a new copy of the program folder, so that the
// chooser still lists Russian.
TEST(LoadStartupTable, LoadsACompleteStoredFileAndWritesTheDefaultOnlyWhereMissing) {
  TempDir work;
  const std::string english = work.write("Language/English.lvr", language_file("English", 330, "en"));
  const StartupChoice choice = choose_startup_language(WorkFiles(work.path()), english);
  // The rest of the test relies on this: with the flag set, the default file would be written in
  // any case.
  ASSERT_FALSE(choice.write_default_file);
  const LanguageTable table = load_startup_table(work.path(), choice);
  EXPECT_EQ(table.name(), "English");
  EXPECT_EQ(table.size(), 330u);  // extra entries are kept
  EXPECT_EQ(table.text(T::JunkDeletedCount), "en323");
  EXPECT_EQ(read_file(work / "Language/VR51_Rus.lvr"), default_language_file_bytes());

  const std::string edited = language_file("Edited", 324, "ed");
  work.write("Language/VR51_Rus.lvr", edited);
  // The same choice is loaded again, now with a default file in place, and that file must come
  // through untouched.
  EXPECT_EQ(load_startup_table(work.path(), choice).name(), "English");
  EXPECT_EQ(read_file(work / "Language/VR51_Rus.lvr"), edited);
}

TEST(LoadStartupTable, A323EntryFileFallsBackToTheDefault) {
  TempDir work;
  // One entry short of complete. The choice still accepts the file, and only loading finds that it
  // cannot be used.
  const std::string short_file = work.write("Language/Short.lvr", language_file("Short", 323, "s"));
  const StartupChoice choice = choose_startup_language(WorkFiles(work.path()), short_file);
  ASSERT_FALSE(choice.write_default_file);
  const LanguageTable table = load_startup_table(work.path(), choice);
  EXPECT_EQ(table.size(), 324u);
  EXPECT_EQ(table.text(T::FileMenu), "Файл");
  EXPECT_EQ(table.text(T::JunkDeletedCount), "При сканировании удалено мусорных файлов:");
  // The missing default file was written for the fallback.
  EXPECT_EQ(read_file(work / "Language/VR51_Rus.lvr"), default_language_file_bytes());
}

TEST(LoadStartupTable, FallbackUsesAnEditedButCompleteDefaultFileAsItIs) {
  TempDir work;
  const std::string short_file = work.write("Language/Short.lvr", language_file("Short", 10, "s"));
  const std::string edited = language_file("Edited", 324, "ed");
  // Both files exist, but the stored one has 10 entries and the default one 324, so the fallback
  // finds a usable table and has no reason to write.
  work.write("Language/VR51_Rus.lvr", edited);
  const LanguageTable table =
      load_startup_table(work.path(), choose_startup_language(WorkFiles(work.path()), short_file));
  EXPECT_EQ(table.text(T::FileMenu), "ed0");
  EXPECT_EQ(read_file(work / "Language/VR51_Rus.lvr"), edited);
}

TEST(LoadStartupTable, AnIncompleteDefaultFileIsRewritten) {
  TempDir work;
  // Here the stored file is the default file itself, one entry short, so falling back to it as it
  // stands would not help and it has to be written anew.
  const std::string path = work.write("Language/VR51_Rus.lvr", language_file("Русский", 323, "cut"));
  const StartupChoice choice = choose_startup_language(WorkFiles(work.path()), path);
  ASSERT_EQ(choice.path, path);
  ASSERT_FALSE(choice.write_default_file);
  const LanguageTable table = load_startup_table(work.path(), choice);
  EXPECT_EQ(table.size(), 324u);
  EXPECT_EQ(table.text(T::FileMenu), "Файл");
  EXPECT_EQ(read_file(path), default_language_file_bytes());
}

TEST(LoadStartupTable, UnwritableWorkDirectoryStillGivesTheDefaultTexts) {
  TempDir parent;
  const std::string work = parent / "gone";  // does not exist, so nothing can be written
  const LanguageTable table =
      load_startup_table(work, choose_startup_language(WorkFiles(work), std::nullopt));
  // With no file to read, the full table must come from the texts built into the program.
  EXPECT_EQ(table.size(), 324u);
  EXPECT_EQ(table.text(T::LanguageFileDamaged), "Языковой файл поврежден");
  // Loading must not create the missing work directory either.
  EXPECT_FALSE(std::filesystem::exists(work));
}

}  // namespace
}  // namespace vr::lang
