/*
 * Checks how the text of a language file becomes a table and how entries are then looked up, all
 * from strings in memory. The first line is the name; after it, blank lines and "@" lines give no
 * entry and other lines lose their mark. Lines after "@Own" are kept apart from the numbered
 * entries and are resolved by key first, then by place, then by the built-in Russian wording.
 * Completeness depends both on the number of entries and on their being plain text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/language_table.h"
#include "lang/own_texts.h"

namespace vr::lang {
namespace {

using Entries = std::vector<std::string>;

TEST(LanguageTableParse, AppliesTheLoadingRuleLineByLine) {
  const std::string text =
      "|Файл\r\n"  // line 1 is the name, however it looks
      "\r\n"
      "@Form1\r\n"
      "|Файл\r\n"              // mark dropped
      "&\r\n"                  // one character: kept whole
      "& \r\n"                 // mark dropped: one space left
      "$  два  пробела  \r\n"  // nothing trimmed
      "\r\n"
      "@Another section\r\n"  // a section among entries shifts nothing
      "&Последний\n"          // LF alone ends a line too
      "Ж\r\n"                 // one character of two bytes: kept whole
      "Жизнь\r\n"             // two-byte mark: one character dropped
      "@\r\n"
      "#end";  // last line without line end
  const LanguageTable table = LanguageTable::parse(text);
  EXPECT_EQ(table.name(), "|Файл");
  // Fourteen lines give eight entries: the name, two blank lines and three "@" lines drop out. A
  // lone "@" is still a section line, although a lone "&" is kept whole as text.
  EXPECT_EQ(table.entries(),
            (Entries{"Файл", "&", " ", "  два  пробела  ", "Последний", "Ж", "изнь", "end"}));
}

TEST(LanguageTableParse, DropsOnlyTheCarriageReturnBeforeTheLineFeed) {
  // In "&c\r\r\n" just the second carriage return belongs to the line end, so the first stays in
  // the entry. The blank last line gives no entry.
  const LanguageTable table = LanguageTable::parse("Name\r\n&a\rb\r\n&c\r\r\n\r\n");
  EXPECT_EQ(table.name(), "Name");
  EXPECT_EQ(table.entries(), (Entries{"a\rb", "c\r"}));
}

TEST(LanguageTableParse, NameOnlyAndEmptyInputGiveNoEntries) {
  EXPECT_EQ(LanguageTable::parse("").name(), "");
  EXPECT_EQ(LanguageTable::parse("").size(), 0u);
  const LanguageTable name_only = LanguageTable::parse("English\r\n");
  EXPECT_EQ(name_only.name(), "English");
  EXPECT_EQ(name_only.size(), 0u);
  // An empty first line is still the name line, not skipped in favour of the next.
  const LanguageTable empty_name = LanguageTable::parse("\r\n&One\r\n");
  EXPECT_EQ(empty_name.name(), "");
  EXPECT_EQ(empty_name.entries(), (Entries{"One"}));
}

TEST(LanguageTableText, GivesEntryNAndEmptyOutsideTheTable) {
  const LanguageTable table = LanguageTable::parse("N\r\n&zero\r\n&one\r\n");
  // Read through vr::Texts, so the lookup by T and the one by number are both tested on that type.
  const vr::Texts& texts = table;
  EXPECT_EQ(texts.text(T::FileMenu), "zero");
  EXPECT_EQ(texts.text(T::CreateListItem), "one");
  // The table has entries 0 and 1; a number past the end or below zero gives an empty text instead
  // of an error.
  EXPECT_EQ(texts.text(T::StartSearchItem), "");
  EXPECT_EQ(texts.text(-1), "");
}

TEST(LanguageTableText, CompleteFrom324Entries) {
  std::string text = "N\r\n";
  // One entry short: t0 to t322 fill numbers 0 to 322, and JunkDeletedCount is number 323, the
  // last one a complete table needs.
  for (int i = 0; i < 323; ++i) text += "&t" + std::to_string(i) + "\r\n";
  const LanguageTable short_table = LanguageTable::parse(text);
  EXPECT_EQ(short_table.size(), 323u);
  EXPECT_FALSE(short_table.complete());
  EXPECT_EQ(short_table.text(T::JunkDeletedCount), "");

  const LanguageTable full = LanguageTable::parse(text + "&last\r\n");
  EXPECT_TRUE(full.complete());
  EXPECT_EQ(full.text(T::TotalSize), "t322");
  EXPECT_EQ(full.text(T::JunkDeletedCount), "last");
}

TEST(LanguageTableText, AnEntryThatIsNotTextLeavesTheTableIncomplete) {
  std::string text = "N\r\n";
  // 330 entries are more than enough, so the added entry alone decides whether the table is
  // complete.
  for (int i = 0; i < 330; ++i) text += "&t" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string entry;
    bool complete;
  };
  // The NUL case is joined from std::string pieces, because a plain literal would end at the NUL.
  // The lone carriage return is kept by parse, as tested above, yet it makes the table incomplete.
  // In the last case the control is the mark itself, which is dropped from the text but still
  // counts.
  const std::vector<Case> cases = {
      {"a tab", "&a\tb", true},
      {"letters of every script", "&Größe Ёж ελ 日本", true},
      {"a NUL byte", std::string("&a") + '\0' + "b", false},
      {"a C0 control", "&a\x01", false},
      {"a lone carriage return", "&a\rb", false},
      {"DEL", "&a\x7f", false},
      {"a C1 control", "&a\xC2\x85", false},
      {"bytes that are not UTF-8", "&a\xFF\xFE", false},
      {"a cut sequence", "&a\xD0", false},
      {"a control as the mark", "\x1b[31m", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LanguageTable::parse(text + c.entry + "\r\n").complete(), c.complete);
    // The same entry in the own section must give the same verdict, although it is not one of the
    // numbered entries.
    EXPECT_EQ(LanguageTable::parse(text + "@Own\r\n" + c.entry + "\r\n").complete(), c.complete);
  }
}

TEST(LanguageTableText, OwnEntriesComeFromTheOwnSectionOrInRussian) {
  std::string numbered = "N\r\n";
  for (int i = 0; i < 326; ++i) numbered += "&t" + std::to_string(i) + "\r\n";  // two extra entries
  const int first = vr::kFirstOwnEntry;

  // Extra numbered entries are no own entries: without an own section every own entry is Russian.
  const LanguageTable plain = LanguageTable::parse(numbered);
  EXPECT_EQ(plain.text(vr::T::CannotCreateFile), "Не удаётся создать файл");
  EXPECT_EQ(plain.text(first + 1), own_russian_text(first + 1));

  // The own section gives its entries in order; a missing one falls back.
  const LanguageTable own = LanguageTable::parse(numbered + "\r\n@Own\r\n&Cannot create file\r\n");
  // Lines of the own section do not add to size().
  EXPECT_EQ(own.size(), 326u);
  EXPECT_EQ(own.text(vr::T::CannotCreateFile), "Cannot create file");
  EXPECT_EQ(own.text(first + 1), own_russian_text(first + 1));
  EXPECT_EQ(own.text(first + 2), own_russian_text(first + 2));
  // OwnEnd is one past the last own entry, so it has no Russian wording to fall back on.
  EXPECT_EQ(own.text(static_cast<int>(vr::T::OwnEnd)), "");
}

TEST(LanguageTableText, OwnEntriesAreFoundByTheirKeys) {
  std::string numbered = "N\r\n";
  for (int i = 0; i < 324; ++i) numbered += "&t" + std::to_string(i) + "\r\n";
  const LanguageTable table = LanguageTable::parse(numbered +
                                                   "@Own\r\n"
                                                   "RowsCut=%1 of %2\r\n"  // any order
                                                   "CannotCreateFile=Cannot create file\r\n"
                                                   "ExportWritten=a=b\r\n"       // the first '=' ends the key
                                                   "PlanFiles= spaced \r\n"      // nothing trimmed
                                                   "KeepFirst=\r\n"              // empty: the Russian wording
                                                   "NoSuchEntry=unused\r\n"      // names no entry
                                                   "CannotCreateFile=again\r\n"  // the first one holds
                                                   "\r\n"
                                                   "@Another section\r\n"
                                                   "ActLink=Replace by a hard link\r\n");
  // The later "@Another section" does not end the own section: ActLink below it is still found by
  // its key.
  EXPECT_TRUE(table.complete());
  EXPECT_EQ(table.size(), 324u);
  EXPECT_EQ(table.text(T::RowsCut), "%1 of %2");
  EXPECT_EQ(table.text(T::CannotCreateFile), "Cannot create file");
  EXPECT_EQ(table.text(T::ExportWritten), "a=b");
  EXPECT_EQ(table.text(T::PlanFiles), " spaced ");
  EXPECT_EQ(table.text(T::ActLink), "Replace by a hard link");
  // An empty value and a missing key both give the Russian wording, and gives_own is false for
  // both.
  EXPECT_EQ(table.text(T::KeepFirst), own_russian_text(static_cast<int>(T::KeepFirst)));
  EXPECT_EQ(table.text(T::KeepOldest), own_russian_text(static_cast<int>(T::KeepOldest)));
  EXPECT_TRUE(table.gives_own(T::CannotCreateFile));
  EXPECT_FALSE(table.gives_own(T::KeepFirst));
  EXPECT_FALSE(table.gives_own(T::KeepOldest));
  // FileMenu is a numbered entry, so it is no own entry even though the file has a text for it.
  EXPECT_FALSE(table.gives_own(T::FileMenu));
  // Faults come in file order: a key that names no entry, then the repeated key. The empty
  // KeepFirst is not a fault.
  EXPECT_EQ(table.own_key_faults(), (Entries{"NoSuchEntry", "CannotCreateFile"}));
  // A key in the numbered part is an entry like any other.
  EXPECT_EQ(LanguageTable::parse("N\r\nRowsCut=x\r\n").entries(), (Entries{"owsCut=x"}));
}

TEST(LanguageTableText, LinesWithoutKeysStandForTheEntriesOfTheirPlace) {
  std::string numbered = "N\r\n";
  for (int i = 0; i < 324; ++i) numbered += "&t" + std::to_string(i) + "\r\n";
  // Each unkeyed line counts one place from the first own entry, so "&third" would land on
  // CannotOpenFolder if the key did not claim it.
  const LanguageTable table = LanguageTable::parse(numbered +
                                                   "@Own\r\n"
                                                   "&first\r\n"
                                                   "&x=y\r\n"  // a mark before it: no key
                                                   "&third\r\n"
                                                   "CannotOpenFolder=by key\r\n");
  EXPECT_EQ(table.text(T::CannotCreateFile), "first");
  EXPECT_EQ(table.text(T::CannotCreateFolder), "x=y");
  EXPECT_EQ(table.text(T::CannotOpenFolder), "by key");  // the key holds over the third line
  // An entry given both by place and by key is not reported as a repeat.
  EXPECT_TRUE(table.own_key_faults().empty());

  // Lines past the entries such sections had stand for nothing.
  std::string many = numbered + "@Own\r\n";
  // Of line0 to line79 the first 64 have a place, so line63 is the last one used.
  for (int i = 0; i < 80; ++i) many += "&line" + std::to_string(i) + "\r\n";
  const LanguageTable long_table = LanguageTable::parse(many);
  EXPECT_EQ(long_table.text(T::CleanupStartHint), "line63");
  for (const OwnText& own : own_texts()) {
    const std::string text = long_table.text(own.name);
    // The left side lets Russian fallbacks through and also keeps std::stoi away from them, since
    // it throws on text that is not a number.
    EXPECT_TRUE(text.rfind("line", 0) != 0 || std::stoi(text.substr(4)) < 64) << own.key << " " << text;
  }
}

TEST(OwnRussianTexts, EveryOwnEntryHasOne) {
  for (int n = vr::kFirstOwnEntry; n < static_cast<int>(vr::T::OwnEnd); ++n) {
    // The Russian wording is the last resort of every own lookup, so an empty one here would show
    // the user a blank.
    EXPECT_FALSE(own_russian_text(n).empty()) << "#" << n;
  }
  // The numbers just outside the own range on both sides give an empty text.
  EXPECT_EQ(own_russian_text(vr::kFirstOwnEntry - 1), "");
  EXPECT_EQ(own_russian_text(static_cast<int>(vr::T::OwnEnd)), "");
}

}  // namespace
}  // namespace vr::lang
