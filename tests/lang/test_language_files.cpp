/*
 * Checks language files and help texts as they lie on disk. The listing, help folder and help text
 * tests build their input in a TempDir, while the shipped tests read the files below VR_RESOURCES
 * and one test reads a fixture below VR_LANG_FIXTURES. For the shipped translations, layout_of and
 * place_holders reduce a text to the parts that must agree with the Russian default, so wording
 * may differ while numbering and arguments may not. Own entries get checks of their own, because a
 * lookup falls back to Russian without any sign of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/lines.h"
#include "common/text.h"
#include "lang/default_language.h"
#include "lang/language_file.h"
#include "lang/language_files.h"
#include "lang/own_texts.h"
#include "temp_dir.h"

namespace vr::lang {
namespace {

using vr::test::read_file;
using vr::test::TempDir;

const std::string kBom = "\xEF\xBB\xBF";

std::string shipped(const std::string& relative) { return std::string(VR_RESOURCES) + "/" + relative; }

// Five files and a folder go in and three entries come out. The extension is compared without
// case, so .LVR counts, but it must end the name and belong to a file: VR51_Rus.lvr.new and the
// folder called folder.lvr are left out.
TEST(ListLanguageFiles, SortsByFileNameWithoutRegardToCaseAndReadsEachName) {
  TempDir dir;
  // The mark makes this UTF-8 and must not show up in the name; the next file has no mark and is
  // decoded as code page 1251.
  dir.write("Language/b_second.LVR", kBom + "Zweite\r\nrest\r\n");
  dir.write("Language/A_first.lvr", vr::text::utf8_to_cp1251("Первый\r\n"));
  // The first line is the name even when empty: the file stays in the list and its second line is
  // not taken instead.
  dir.write("Language/c_empty.lvr", "\r\nno name above\r\n");
  dir.write("Language/notes.txt", "Not a language\r\n");
  dir.write("Language/VR51_Rus.lvr.new", "Temporary\r\n");
  dir.mkdir("Language/folder.lvr");
  const auto entries = list_language_files({dir / "Language"});
  // ASSERT ends the test here, because the indexing below would run past a shorter vector.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Первый");
  EXPECT_EQ(entries[0].path, dir / "Language/A_first.lvr");
  EXPECT_EQ(entries[1].name, "Zweite");
  EXPECT_EQ(entries[1].path, dir / "Language/b_second.LVR");
  EXPECT_EQ(entries[2].name, "");
}

TEST(ListLanguageFiles, TheWorkFoldersFilesBeforeTheShippedOnesOfTheSameName) {
  TempDir dir;
  dir.write("work/Language/VR51_Rus.lvr", "Russian\r\n");
  dir.write("work/Language/VR51_Eng.lvr", "My English\r\n");
  dir.write("share/Language/VR51_Eng.lvr", "English\r\n");
  dir.write("share/Language/VR51_Deu.lvr", "Deutsch\r\n");
  // Folders are given in order of precedence. VR51_Eng.lvr is in both, so the work folder's copy
  // hides the shipped one and four files give three entries. The result is sorted as one list
  // across the folders (Deu, Eng, Rus), and a missing folder adds nothing.
  const auto entries = list_language_files({dir / "work/Language", dir / "share/Language", dir / "missing"});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, dir / "share/Language/VR51_Deu.lvr");
  EXPECT_EQ(entries[1].name, "My English");
  EXPECT_EQ(entries[1].path, dir / "work/Language/VR51_Eng.lvr");
  EXPECT_EQ(entries[2].path, dir / "work/Language/VR51_Rus.lvr");
}

TEST(ListLanguageFiles, NothingWithoutTheFolder) {
  TempDir dir;
  EXPECT_TRUE(list_language_files({dir / "Language"}).empty());
}

// A complete language file whose own section holds these lines.
std::string language_file(const std::string& name, const std::string& own_lines) {
  std::string text = name + "\r\n";
  // 324 numbered entries, t0 to t323, are just enough for a complete table, so a case turns on its
  // own lines and not on a short file.
  for (int i = 0; i < 324; ++i) text += "&t" + std::to_string(i) + "\r\n";
  return text + "@Own\r\n" + own_lines;
}

// The default file's name is answered without reading the file, so /opt/v need not exist; any
// other path must lead to a readable file with a usable HelpFolder entry. The content alone does
// not count: Copy_Rus.lvr has the default's bytes and still gives no folder.
TEST(HelpFolderFor, TheDefaultFileByItsNameInLowerCaseAnyOtherByItsOwnEntry) {
  TempDir dir;
  dir.write("Language/Mine.lvr", language_file("Italiano", "HelpFolder=Italiano\r\n"));
  dir.write("Language/vr51_eng.LVR", language_file("English", "QtLanguage=en\r\nHelpFolder=English\r\n"));
  // A copy of the default file under a name of the user's.
  dir.write("Language/Copy_Rus.lvr", default_language_file_bytes());
  dir.write("Language/Old.lvr", language_file("Old", "&Cannot create file\r\n"));
  // An empty value counts as no entry, and so do the two below, whose ".." would lead out of the
  // folder that holds the help.
  dir.write("Language/Empty.lvr", language_file("Empty", "HelpFolder=\r\n"));
  dir.write("Language/Up.lvr", language_file("Up", "HelpFolder=..\r\n"));
  dir.write("Language/Out.lvr", language_file("Out", "HelpFolder=../../etc\r\n"));
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/opt/v/Language/VR51_Rus.lvr", "Russian"},  // read from no file: the program writes it
      {"/x/vr51_RUS.LVR", "Russian"},
      {dir / "Language/vr51_eng.LVR", "English"},
      {dir / "Language/Mine.lvr", "Italiano"},
      {dir / "Language/Copy_Rus.lvr", std::nullopt},
      {dir / "Language/Old.lvr", std::nullopt},
      {dir / "Language/Empty.lvr", std::nullopt},
      {dir / "Language/Up.lvr", std::nullopt},
      {dir / "Language/Out.lvr", std::nullopt},
      {dir / "Language/Missing.lvr", std::nullopt},
      {"/opt/v/Language/VR51_Rus.lvr.bak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, folder] : cases) EXPECT_EQ(help_folder_for(value), folder) << value;
}

// The QtLanguage entry goes before the name: "Русский" with en gives en. Without an entry the name
// is compared without case, and any other name gives an empty code, as does a value that is a
// path.
TEST(QtLanguageFor, ByTheOwnEntryElseRussianForTheDefaultFilesName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The default file and a copy of it: no own section, the default's name.
      {vr::text::cp1251_to_utf8(default_language_file_bytes()), "ru"},
      {language_file("русский", ""), "ru"},
      {language_file("Français", "QtLanguage=fr\r\n"), "fr"},
      {language_file("Mein Deutsch", "QtLanguage=de\r\n"), "de"},
      {language_file("Português", "QtLanguage=pt_BR\r\n"), "pt_BR"},
      {language_file("Klingon", ""), ""},
      {language_file("Klingon", "QtLanguage=../tlh\r\n"), ""},
      {language_file("Русский", "QtLanguage=en\r\n"), "en"},
  };
  for (const auto& [text, code] : cases) {
    const LanguageTable table = LanguageTable::parse(text);
    EXPECT_EQ(qt_language_for(table), code) << table.name();
  }
}

TEST(ReadHelpText, CodePage1251OrUtf8AfterTheMarkWithEitherLineEnd) {
  TempDir dir;
  const auto cp1251 =
      read_help_text(dir.write("ru.txt", vr::text::utf8_to_cp1251("Справка\r\n\r\nконец\r\n")));
  // A blank line inside the text is kept as an empty string, but the line end after the last line
  // adds none.
  EXPECT_EQ(cp1251, (std::vector<std::string>{"Справка", "", "конец"}));
  const auto utf8 = read_help_text(dir.write("fr.txt", kBom + "Aide générale\nfin"));
  EXPECT_EQ(utf8, (std::vector<std::string>{"Aide générale", "fin"}));
  // A file that cannot be read gives nullopt, which a caller can tell from a text without lines.
  EXPECT_EQ(read_help_text(dir / "missing.txt"), std::nullopt);
  EXPECT_EQ(read_help_text(dir.mkdir("folder.txt")), std::nullopt);
}

// Marks of the lines, the section lines and the line count: what makes a file keep the default
// file's layout, so every text lands at its number.
std::vector<std::string> layout_of(const std::string& utf8) {
  std::vector<std::string> layout;
  for (const std::string& line : vr::lines::split(utf8)) {
    // "&Файл" becomes "&" and "@Form1" becomes "@", so neither wording nor section names are
    // compared, only where each kind of line stands.
    layout.push_back(line.empty() ? "" : line.front() == '@' ? "@" : vr::text::left(line, 1));
  }
  return layout;
}

// The "%1"-style place holders of a text, in the order they stand.
std::vector<std::string> place_holders(const std::string& text) {
  std::vector<std::string> found;
  // The search moves on by one character, so "100% of %2" gives just "%2" and "%%1" still gives
  // "%1". The length check keeps a "%" at the very end from being read past.
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9')
      found.push_back(text.substr(at, 2));
  }
  return found;
}

TEST(ShippedLanguageFiles, KeepTheDefaultLayoutWithEveryEntry) {
  const std::vector<std::string> default_layout =
      layout_of(vr::text::cp1251_to_utf8(default_language_file_bytes()));
  const LanguageTable russian = default_language_table();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"VR51_Eng.lvr", "English"}, {"VR51_Fra.lvr", "Français"}, {"VR51_Deu.lvr", "Deutsch"}};
  for (const auto& [file, name] : files) {
    SCOPED_TRACE(file);
    const std::string path = shipped("Language/" + file);
    const std::string bytes = read_file(path);
    // A failed ASSERT in this loop leaves the whole test, so the files after it are not checked in
    // that run.
    ASSERT_FALSE(bytes.empty());
    const std::string utf8 = decode_language_bytes(bytes);
    // The numbered entries keep the default layout; the own entries follow in a section of their own.
    const std::string own_section = "\r\n\r\n@Own\r\n";
    // The first line end of the separator closes the last numbered entry and the second is the
    // blank line before "@Own".
    const std::size_t own_at = utf8.find(own_section);
    ASSERT_NE(own_at, std::string::npos);
    // The 2 keeps the line end of the last numbered entry and cuts off the blank line, so the line
    // count can match the default's.
    auto layout = layout_of(utf8.substr(0, own_at + 2));
    // A name has no mark, so its first character differs from language to language and has to be
    // evened out.
    layout.front() = default_layout.front();  // the name line
    EXPECT_EQ(layout, default_layout);
    const auto table = load_language_file(path);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name(), name);
    EXPECT_EQ(read_language_name(path), name);
    ASSERT_EQ(table->size(), kMinEntries);
    for (int n = 0; n < static_cast<int>(kMinEntries); ++n) {
      EXPECT_FALSE(table->text(n).empty()) << "#" << n;
      // Translated: no Cyrillic letter left.
      const std::string text = table->text(n);
      // In UTF-8 the bytes D0 and D1 begin the letters U+0400 to U+047F, and they never occur
      // inside another character. "é" is C3 A9 and passes.
      EXPECT_EQ(text.find_first_of("\xD0\xD1"), std::string::npos) << "#" << n << " " << text;
    }
    const auto own_lines = vr::lines::split(utf8.substr(own_at + own_section.size()));
    EXPECT_EQ(
        std::count_if(own_lines.begin(), own_lines.end(), [](const std::string& l) { return !l.empty(); }),
        vr::kOwnEntries);
    // Every own entry by its key, and no key that names none.
    EXPECT_EQ(table->own_key_faults(), std::vector<std::string>{});
    // text() would return the Russian wording for a missing entry, so gives_own is asked whether
    // the file itself supplies it.
    for (const OwnText& own : own_texts()) EXPECT_TRUE(table->gives_own(own.name)) << own.key;
    for (int n = vr::kFirstOwnEntry; n < static_cast<int>(vr::T::OwnEnd); ++n) {
      const std::string text = table->text(n);
      // The day's number alone reads the same in most languages.
      if (n != static_cast<int>(T::DayOfMonth)) {
        // Equal texts would mean an entry left in Russian.
        EXPECT_NE(text, vr::lang::own_russian_text(n)) << "#" << n;
      }
      // The same place holders as the Russian wording, so an entry out of order shows here.
      EXPECT_EQ(place_holders(text), place_holders(vr::lang::own_russian_text(n))) << "#" << n << " " << text;
      EXPECT_EQ(text.find_first_of("\xD0\xD1"), std::string::npos) << "#" << n << " " << text;
    }
    // Texts that the program composes or compares keep their form.
    EXPECT_EQ(table->text(T::HelpMenu), "?");
    EXPECT_NE(table->text(T::CopiesFoundZero), russian.text(T::CopiesFoundZero));
  }
  // Letters that code page 1251 lacks survive in the UTF-8 files.
  EXPECT_EQ(load_language_file(shipped("Language/VR51_Fra.lvr"))->text(T::HelpTitle), "Aide");
  EXPECT_EQ(load_language_file(shipped("Language/VR51_Fra.lvr"))->text(T::EditMenu), "Édition");
  EXPECT_EQ(load_language_file(shipped("Language/VR51_Deu.lvr"))->text(T::AddFolderItem),
            "Ordner hinzufügen");
  // Without the mark these files would be decoded as code page 1251 and their accented letters
  // would be lost.
  EXPECT_EQ(read_file(shipped("Language/VR51_Fra.lvr")).substr(0, 3), kBom);
  EXPECT_EQ(read_file(shipped("Language/VR51_Deu.lvr")).substr(0, 3), kBom);
}

TEST(LanguageFileOwnSection, AFileWrittenBeforeTheKeysReadsAsItDid) {
  // The English file as it was shipped before the own section had keys: a mark and a text a line.
  const auto table = load_language_file(std::string(VR_LANG_FIXTURES) + "/VR51_Eng_unkeyed.lvr");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->complete());
  // Lines that begin with a mark are matched by place and not by key, so they cannot cause key
  // faults.
  EXPECT_TRUE(table->own_key_faults().empty());
  EXPECT_EQ(table->text(T::CannotCreateFile), "Cannot create file");
  EXPECT_EQ(table->text(T::KeepUnder), "All files in the folder:");
  EXPECT_EQ(table->text(T::RowsCut).substr(0, 16), "%2 copies found;");
  EXPECT_EQ(table->text(T::DayOfMonth), "%1");
  // This is the last entry that lines without keys can fill, so a shift anywhere in the section
  // would show here.
  EXPECT_EQ(table->text(T::CleanupStartHint), "Apply the chosen action to the extra copies");
}

TEST(ShippedHelpTexts, EveryTopicInEveryLanguageReadsWithItsLetters) {
  const std::vector<std::pair<std::string, std::string>> folders = {
      {"Russian", "копии"}, {"English", "copies"}, {"France", "é"}, {"Deutsch", "ü"}};
  for (const auto& [folder, sample] : folders) {
    // The topics are joined because the sample has to occur in just one of them; it is found only
    // if the file was decoded with the right encoding.
    std::string all;
    for (const char* topic : {"About.txt", "Interface.txt", "Options.txt"}) {
      const auto lines = read_help_text(shipped("Help/" + folder + "/" + topic));
      ASSERT_TRUE(lines) << folder << "/" << topic;
      EXPECT_GT(lines->size(), 20u) << folder << "/" << topic;
      for (const auto& line : *lines) all += line + "\n";
    }
    EXPECT_NE(all.find(sample), std::string::npos) << folder;
  }
}

}  // namespace
}  // namespace vr::lang
