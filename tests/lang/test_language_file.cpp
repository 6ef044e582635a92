#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "lang/default_language.h"
#include "lang/language_file.h"
#include "lang/startup_language.h"
#include "temp_dir.h"

namespace vr::lang {
namespace {

using Entries = std::vector<std::string>;
using vr::test::TempDir;
using namespace std::string_literals;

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

// UTF-16 of the UTF-8 text, with its byte-order mark.
std::string utf16(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const vr::text::Decoded d = vr::text::decode_at(utf8, i);
    i += d.size;
    if (d.code < 0x10000) {
      put(d.code);
    } else {
      put(0xD800 + ((d.code - 0x10000) >> 10));
      put(0xDC00 + ((d.code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// The whole default file, as an editor may save it: every form gives the same complete table.
TEST(LoadLanguageFile, ACompleteFileReadsTheSameInEveryEncoding) {
  TempDir dir;
  const std::string cp1251 = default_language_file_bytes();
  // A letter beyond the 16-bit plane, in the UTF-8 and UTF-16 forms only.
  const std::string utf8 = vr::text::cp1251_to_utf8(cp1251) + "&\xF0\x9F\x98\x80 \xD0\x81\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool extra_entry;
  };
  const std::vector<Case> cases = {
      {"code page 1251", cp1251, false},
      {"UTF-8 without the mark", utf8, true},
      {"UTF-8 after the mark", kBom + utf8, true},
      {"UTF-16 little endian", utf16(utf8, false), true},
      {"UTF-16 big endian", utf16(utf8, true), true},
  };
  Entries expected = default_language_table().entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(std::string(c.name) + ".lvr", c.bytes);
    const auto table = load_language_file(path);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->complete());
    EXPECT_EQ(table->name(), "Русский");
    EXPECT_EQ(read_language_name(path), "Русский");
    Entries want = expected;
    if (c.extra_entry) want.push_back("\xF0\x9F\x98\x80 Ё");
    EXPECT_EQ(table->entries(), want);
  }
}

TEST(LoadLanguageFile, ValidUtf8IsUtf8OtherBytesCodePage1251AndBrokenUtf16Replaced) {
  TempDir dir;
  struct Case {
    std::string bytes;
    Entries entries;
  };
  const std::vector<Case> cases = {
      // "Ж" in UTF-8 (D0 96) is valid UTF-8 without a mark.
      {"N\r\n&\xD0\x96\r\n", {"Ж"}},
      // Beside a byte that cannot start a UTF-8 character, the same bytes are "Р" and "–".
      {"N\r\n&\xD0\x96\r\n&\xFF\r\n", {"Р–", "я"}},
      // A lone surrogate and an odd last byte of UTF-16.
      {"\xFF\xFEN\0\r\0\n\0&\0\x00\xD8x\0\r\0\n\0&"s, {"\xEF\xBF\xBDx", "\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    const auto table = load_language_file(dir.write("x.lvr", c.bytes));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->entries(), c.entries);
  }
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
// lines, enough entries for a complete table; read as code page 1251, as UTF-16 (random units with
// a line end after every hundred) or after a byte-order mark, their entries are no text, so the
// table is not complete and start-up falls back to the default.
TEST(LoadLanguageFile, RandomBytesAreNoLanguageFile) {
  TempDir dir;
  std::mt19937 random(17);
  std::string bytes(100 * 1024, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  std::string units;
  for (std::size_t at = 0; at + 200 <= bytes.size(); at += 200) units += bytes.substr(at, 200) + "\r\0\n\0"s;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"code page 1251", bytes},
      {"UTF-8", kBom + bytes},
      {"UTF-16", "\xFF\xFE" + units},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("Language/random.lvr", c.bytes);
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
