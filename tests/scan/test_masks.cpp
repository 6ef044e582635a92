#include <gtest/gtest.h>

#include "scan/masks.h"

using vr::MaskEntry;
using vr::scan::EntryRules;
using vr::scan::file_extension;
using vr::scan::mask_box_extension;
using vr::scan::Verdict;

TEST(Masks, FileExtensionIsLowerCased) {
  EXPECT_EQ(file_extension("a.TXT"), "txt");
  EXPECT_EQ(file_extension("README"), "readme");  // no dot: the whole name
  EXPECT_EQ(file_extension("archive.tar.GZ"), "gz");
  EXPECT_EQ(file_extension("name."), "");
  EXPECT_EQ(file_extension("\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb.\xd0\xa2\xd0\xa5\xd0\xa2"),
            "\xd1\x82\xd1\x85\xd1\x82");  // Файл.ТХТ -> тхт
}

TEST(Masks, MaskBoxTakes) {
  struct Case {
    const char* mask_box;
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"*.txt", "a.TXT", true},   // only the file's extension is lowered
      {"*.TXT", "a.TXT", false},  // the mask is compared as written
      {"*.TXT", "a.txt", false},
      {"*.readme", "README", true},
      {"*.mp*", "song.mp3", false},  // only "*.*" stands for all
      {"*.mp*", "odd.mp*", false},
      {"mp3", "song.MP3", true},  // a bare extension works as "*.mp3"
      {"*.mp3", "song.mp3.bak", false},
      {"*.*", "anything", true},
      {"", "anything", true},  // empty or shorter than three characters: all
      {"ab", "x.cd", true},
      {"\xd0\xb0\xd0\xb1", "x.cd", true},  // two characters, four bytes: still all
      {"*.ab", "x.ab", true},
      {"*.ab", "x.cd", false},
      {"*.\xd1\x82\xd1\x85\xd1\x82", "\xd0\xa4.\xd0\xa2\xd0\xa5\xd0\xa2", true},  // *.тхт takes Ф.ТХТ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask_box) + " / " + c.name);
    const EntryRules rules({}, {}, c.mask_box);
    EXPECT_EQ(rules.judge(c.name), c.taken ? Verdict::taken : Verdict::passed);
  }
  EXPECT_TRUE(mask_box_extension("*.*").is_all());
  EXPECT_EQ(mask_box_extension("*.Mp3").text(), "Mp3");
}

TEST(Masks, JunkThenExcludedThenMaskBox) {
  const std::vector<MaskEntry> junk = {{"*.tmp", true}, {"*.bak", true}, {"*.old", false},
                                       {"~*.*", true},  {"*.~*", true},  {"*.*", true}};
  const std::vector<MaskEntry> excluded = {{"*.bak", true}, {"*.log", true}, {"*.ini", false}};
  const EntryRules rules(junk, excluded, "*.mp3");
  struct Case {
    const char* name;
    Verdict verdict;
  };
  const Case cases[] = {
      {"x.tmp", Verdict::junk},  // junk whatever the mask box says
      {"X.TMP", Verdict::junk},
      {"x.bak", Verdict::junk},    // junk beats excluded
      {"x.old", Verdict::passed},  // unchecked junk mask
      {"x.log", Verdict::excluded},
      {"x.ini", Verdict::passed},      // unchecked excluded mask
      {"~report.doc", Verdict::junk},  // "~*.*": the name begins with "~"
      {"report~.doc", Verdict::passed},
      {"unit.~pas", Verdict::junk},  // "*.~*": "~" and at least four
                                     // characters
      {"unit.~1", Verdict::passed},
      {"unit.~ab", Verdict::passed},
      {"UNIT.~PAS", Verdict::junk},
      {"odd.*", Verdict::passed},  // a wildcard mask is no literal extension
      {"song.mp3", Verdict::taken},
      {"~song.mp3", Verdict::junk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rules.judge(c.name), c.verdict);
  }
}

TEST(Masks, TildeRulesNeedTheirEntryChecked) {
  struct Case {
    std::vector<MaskEntry> junk;
    std::vector<MaskEntry> excluded;
    const char* name;
    Verdict verdict;
  };
  const Case cases[] = {
      {{{"~*.*", false}}, {}, "~report.doc", Verdict::taken},
      {{{"*.~*", false}}, {}, "unit.~pas", Verdict::taken},
      {{{"~*.*", false}, {"~*.*", true}}, {}, "~report.doc", Verdict::junk},  // any checked copy
      {{{"*.~*", true}}, {}, "~report.doc", Verdict::taken},  // each rule only for its own entry
      {{{"~*.*", true}}, {}, "unit.~pas", Verdict::taken},
      // The excluded list has no tilde rules: its entries "~*.*" and "*.~*" never match.
      {{}, {{"~*.*", true}, {"*.~*", true}}, "~report.doc", Verdict::taken},
      {{}, {{"~*.*", true}, {"*.~*", true}}, "unit.~pas", Verdict::taken},
      {{}, {{"*.*", true}}, "x.txt", Verdict::taken},
      {{{"", true}}, {}, "name.", Verdict::taken},  // an empty entry is no mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryRules(c.junk, c.excluded, "*.*").judge(c.name), c.verdict);
  }
}
