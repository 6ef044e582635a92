#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "lang/default_language.h"
#include "lang/language_file.h"
#include "lang/startup_language.h"
#include "temp_dir.h"

namespace vr::lang {
namespace {

using Entries = std::vector<std::string>;
using vr::test::TempDir;

// "Русский", "|Файл", "&Ёж" in code page 1251, written out byte by byte.
const std::string kCp1251File =
    "\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n"
    "\r\n@Form1\r\n"
    "|\xD4\xE0\xE9\xEB\r\n"
    "&\xA8\xE6\r\n";

const std::string kBom = "\xEF\xBB\xBF";

TEST(LoadLanguageFile, ReadsCodePage1251) {
  TempDir dir;
  const auto table = load_language_file(dir.write("ru.lvr", kCp1251File));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->name(), "Русский");
  EXPECT_EQ(table->entries(), (Entries{"Файл", "Ёж"}));
}

TEST(LoadLanguageFile, ReadsUtf8AfterTheByteOrderMark) {
  TempDir dir;
  const auto table =
      load_language_file(dir.write("de.lvr", kBom + "Deutsch\r\n@Form1\r\n|Größe\r\nßx\r\nß\r\n"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->name(), "Deutsch");  // the mark is not part of the name
  // The mark of an entry is one character, whatever its byte length.
  EXPECT_EQ(table->entries(), (Entries{"Größe", "x", "ß"}));
}

TEST(LoadLanguageFile, ReadsUtf8WithoutTheMarkAsCodePage1251) {
  TempDir dir;
  // "Ж" in UTF-8 is D0 96: two code page 1251 characters, "Р" and "–".
  const auto table = load_language_file(dir.write("x.lvr", "N\r\n&\xD0\x96\r\n"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->entries(), (Entries{"Р–"}));
}

TEST(LoadLanguageFile, NoneForWhatIsNotARegularFile) {
  TempDir dir;
  EXPECT_FALSE(load_language_file(dir / "missing.lvr"));
  EXPECT_FALSE(load_language_file(dir.mkdir("folder.lvr")));
  // Opening a FIFO would block until a writer comes; it must not be opened at all.
  const std::string fifo = dir / "fifo.lvr";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(load_language_file(fifo));
  EXPECT_FALSE(read_language_name(fifo));
}

TEST(ReadLanguageName, ReadsTheFirstLineDecodedLikeTheFile) {
  TempDir dir;
  struct Case {
    const char* file;
    std::string bytes;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"ru.lvr", kCp1251File, "Русский"},
      {"de.lvr", kBom + "Deutsch\r\n&x\r\n", "Deutsch"},
      {"bom-only.lvr", kBom, ""},
      {"lf.lvr", "English\n&x\n", "English"},
      {"no-end.lvr",
       "Fran\xE7"
       "ais",
       "Franзais"},  // E7 is "з" in code page 1251
      {"empty-first.lvr", "\r\n&x\r\n", ""},
      {"empty.lvr", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto name = read_language_name(dir.write(c.file, c.bytes));
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, c.name);
  }
  EXPECT_FALSE(read_language_name(dir / "missing.lvr"));
}

}  // namespace
// 100 KB of random bytes (from a seeded generator, so every run sees the same file) hold some 400
// lines, enough entries for a complete table; read as code page 1251 or after a byte-order mark,
// their entries are no text, so the table is not complete and start-up falls back to the default.
TEST(LoadLanguageFile, RandomBytesAreNoLanguageFile) {
  TempDir dir;
  std::mt19937 random(17);
  std::string bytes(100 * 1024, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  for (const std::string& prefix : {std::string(), kBom}) {
    SCOPED_TRACE(prefix.empty() ? "code page 1251" : "UTF-8");
    const std::string path = dir.write("Language/random.lvr", prefix + bytes);
    const auto table = load_language_file(path);
    ASSERT_TRUE(table);
    EXPECT_GE(table->size(), kMinEntries);
    EXPECT_FALSE(table->complete());
    const LanguageTable startup = load_startup_table(dir.path(), StartupChoice{path, false, std::nullopt});
    EXPECT_EQ(startup.entries(), default_language_table().entries());
  }
  // Byte 98 (hex) is no character of code page 1251.
  std::string file = "N\r\n";
  for (int i = 0; i < 324; ++i) file += "&t\r\n";
  EXPECT_TRUE(load_language_file(dir.write("ok.lvr", file))->complete());
  EXPECT_FALSE(load_language_file(dir.write("bad.lvr", file + "&\x98\r\n"))->complete());
}

TEST(LoadLanguageFile, AFileFarLargerThanALanguageFileIsRefusedUnread) {
  TempDir dir;
  // A complete table (324 entries) followed by filler lines.
  std::string complete = "Huge\r\n";
  for (int i = 0; i < 324; ++i) complete += "&text " + std::to_string(i) + "\r\n";
  std::string filler;
  while (filler.size() < 2 * 1024 * 1024) filler += "&" + std::string(200, 'f') + "\r\n";
  const std::string big = dir.write("Language/huge.lvr", complete + filler);
  EXPECT_FALSE(load_language_file(big));
  EXPECT_FALSE(read_language_name(big));
  // Start-up treats it as it treats any file it cannot use: the default table.
  const LanguageTable table = load_startup_table(dir.path(), StartupChoice{big, false, std::nullopt});
  EXPECT_EQ(table.entries(), default_language_table().entries());

  // A generous language file still loads.
  const std::string fair = dir.write("Language/fair.lvr", complete + filler.substr(0, 300 * 1024));
  const auto loaded = load_language_file(fair);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries().at(323), "text 323");
  EXPECT_EQ(read_language_name(fair).value_or(""), "Huge");
}

}  // namespace vr::lang
