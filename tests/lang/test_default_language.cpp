/*
 * Checks the Russian default language that the program carries in itself, in three forms: the raw
 * file bytes, the table of numbered texts, and the file written into a work folder. The bytes are
 * compared with a fixture first, and the write tests then take those bytes as the measure. The
 * write tests also cover what must survive a failure: the old file, or whatever stands in the
 * folder's place, stays as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lang/default_language.h"
#include "lang/language_file.h"
#include "real_faults.h"
#include "temp_dir.h"

namespace vr::lang {
namespace {

using vr::test::read_file;
using vr::test::TempDir;

// The fixture was made from the table of texts by a separate route (UTF-8 text converted
// with iconv, CR LF added), so it checks the data and the encoding of the program's copy.
std::string fixture_bytes() { return read_file(std::string(VR_LANG_FIXTURES) + "/VR51_Rus.lvr"); }

TEST(DefaultLanguageFile, MatchesTheFixtureByteForByte) {
  const std::string expected = fixture_bytes();
  // An empty fixture ends the test here, before the comparison could blame the program's bytes.
  ASSERT_FALSE(expected.empty()) << "fixture missing";
  const std::string bytes = default_language_file_bytes();
  EXPECT_EQ(bytes.size(), expected.size());
  // Report the first differing line rather than two 9 kB strings.
  std::size_t line = 1;
  // The loop stops at the shorter of the two; a missing or extra tail is caught by the size check
  // above and the full comparison below.
  for (std::size_t i = 0; i < std::min(bytes.size(), expected.size()); ++i) {
    if (bytes[i] != expected[i]) {
      ADD_FAILURE() << "first difference at byte " << i << ", line " << line;
      break;
    }
    if (bytes[i] == '\n') ++line;
  }
  EXPECT_TRUE(bytes == expected);
}

TEST(DefaultLanguageFile, Has383LinesEachEndedByCrLf) {
  const std::string bytes = default_language_file_bytes();
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++lines;
    EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
  }
  EXPECT_EQ(lines, kDefaultLanguageLines);
  // The count sees line feeds only, so text after the last one would go unnoticed without this
  // check.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(DefaultLanguageTable, Yields324EntriesNumberedAcrossTheSections) {
  const LanguageTable table = default_language_table();
  EXPECT_EQ(table.name(), "Русский");
  // The texts are numbered 0 to 323 without a restart at a section. The file has 383 lines, so 59
  // of them are not texts and must not take a number.
  EXPECT_EQ(table.size(), 324u);
  // First and last entries of the sections, where an off-by-one in skipping would show.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "Файл"},
      {25, "?"},
      {34, "Резерв"},
      {59, "Завершить поиск"},
      {60, "Настройки"},
      {79, "Инвертировать все"},
      {80, "О программе..."},
      {91, "Для перехода на предыдущий файл жми \"B\""},
      {101, "Информация об удаленном файле"},
      {113, "Закрыть"},
      {118, "Резерв"},
      {120, "Язык"},
      {123, "Список мусорных файлов, удаленных ранее"},
      {126, "Запрос"},
      {134, "Языковой файл поврежден"},
      {176, "Версия"},
      {180, "программа для поиска копий файлов"},
      {317, "Сохранить список"},
      {318, "Укажите расширение по которому будет идти поиск копий"},
      {320, "Полоса статистики"},
      {321, "общим весом"},
      {323, "При сканировании удалено мусорных файлов:"},
  };
  for (const auto& [n, text] : expected) EXPECT_EQ(table.text(n), text) << "text #" << n;
}

TEST(WriteDefaultLanguageFile, CreatesTheFolderAndTheFile) {
  TempDir work;
  ASSERT_TRUE(write_default_language_file(work.path()));
  const std::string path = work / "Language/VR51_Rus.lvr";
  EXPECT_EQ(default_language_path(work.path()), path);
  EXPECT_EQ(read_file(path), default_language_file_bytes());
  // The bytes go through a file with this ending; after a success it must not be left beside the
  // real one.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  const auto loaded = load_language_file(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries(), default_language_table().entries());
}

TEST(WriteDefaultLanguageFile, ReplacesAnEditedFileWhole) {
  TempDir work;
  // 20000 bytes are more than the new file has, so writing over the old one without cutting it
  // would leave a tail of x.
  const std::string path = work.write("Language/VR51_Rus.lvr", std::string(20000, 'x'));
  ASSERT_TRUE(write_default_language_file(work.path()));
  EXPECT_EQ(read_file(path), default_language_file_bytes());
}

TEST(WriteDefaultLanguageFile, FailsWhereTheFolderCannotBeMade) {
  TempDir work;
  // Only the language folder itself is created, not missing folders above it.
  EXPECT_FALSE(write_default_language_file(work / "no/such/folder"));
  // A file standing where the language folder belongs.
  work.write("Language", "not a folder");
  EXPECT_FALSE(write_default_language_file(work.path()));
  EXPECT_EQ(read_file(work / "Language"), "not a folder");
}

TEST(WriteDefaultLanguageFile, FullDiskKeepsTheOldFileAndReportsFailure) {
  TempDir work;
  // The disk is mounted over the language folder before the old file is written; written earlier,
  // that file would be hidden under the mount. Where no such disk can be had, the test is skipped.
  vr::test::SmallDisk disk(work.mkdir("Language"), "8k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  const std::string old_bytes = "Old\r\n&kept\r\n";
  const std::string path = work.write("Language/VR51_Rus.lvr", old_bytes);
  // The 9 kB file cannot fit beside the old one in 8 kB.
  const bool written = write_default_language_file(work.path());
  // What is on the disk is read before the unmount, which takes these files out of reach.
  const std::string after = read_file(path);
  const bool temporary_left = std::filesystem::exists(path + ".new");
  disk.unmount();
  EXPECT_FALSE(written);
  EXPECT_EQ(after, old_bytes);
  EXPECT_FALSE(temporary_left);
}

}  // namespace
}  // namespace vr::lang
