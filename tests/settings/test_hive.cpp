/*
 * Checks an in-memory tree of registry keys with string values, and the text form it is saved in.
 * The tests fill a Hive through create_key and write_string, ask it back through lookups, and pass
 * it through render and parse to see that keys, order and spelling survive. Lookups ignore letter
 * case, while the first spelling given is the one stored and rendered. Each test builds its own
 * hives, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/hive.h"

namespace vr::settings {
namespace {

using Names = std::vector<std::string>;

// Keys come out sorted, not in creation order: TypeRas is made first and rendered last. Values
// inside a key keep their creation order, so MainOptions stays before Dirforcopy. Software and
// Vantorel were never created by name, yet each gets a line of its own.
TEST(HiveRender, WritesTheRegistryExportFormWithParentsFirstAndEmptyKeys) {
  Hive hive;
  hive.write_string("\\Software\\Vantorel\\TypeRas", "*.*", "*.*");
  hive.write_string("\\Software\\Vantorel\\Options", "MainOptions", "11111001");
  hive.write_string("\\Software\\Vantorel\\Options", "Dirforcopy", "C:\\VR \"Files\"");
  hive.create_key("\\Software\\Vantorel\\Options\\MopRas");
  hive.create_key("\\Software\\Vantorel\\Main");

  // In names and data a backslash or quote gets a backslash before it, while the key path in
  // brackets is written as it is.
  EXPECT_EQ(hive.render(),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Main]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Options]\r\n"
            "\"MainOptions\"=\"11111001\"\r\n"
            "\"Dirforcopy\"=\"C:\\\\VR \\\"Files\\\"\"\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Options\\MopRas]\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\TypeRas]\r\n"
            "\"*.*\"=\"*.*\"\r\n");
}

// A key created below a parent spelled otherwise renders after that parent, so the text form
// reads back to the same keys with the same spellings.
TEST(HiveRender, ParentSpelledOtherwiseStaysFirstAndTheTextFormReadsBackTheSame) {
  Hive hive;
  hive.create_key("\\Software\\Zeta");
  // The path finds the existing Software key, so no second line appears for it, but Alpha's line
  // keeps the spelling given here. In plain byte order 'T' sorts before 't', which would put
  // SofTware\Alpha ahead of Software; parse would then create the parent as SofTware and the
  // second text would differ from the first.
  hive.write_string("\\SofTware\\Alpha", "v", "1");
  const std::string rendered = hive.render();
  EXPECT_EQ(rendered,
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n[HKEY_CURRENT_USER\\SofTware\\Alpha]\r\n"
            "\"v\"=\"1\"\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Zeta]\r\n");
  EXPECT_EQ(Hive::parse(rendered).render(), rendered);
}

TEST(HiveRender, NamesAndDataSurviveTheTextForm) {
  // Many of these hold characters the format itself uses: an unescaped quote could end a name too
  // early, and a raw line break would split one value over two lines. An unescaped backslash at
  // the end would swallow the closing quote.
  const std::vector<RegistryValue> values = {
      {"plain", "data"},
      {"back\\slash", "C:\\dir\\"},
      {"\"quoted\"", "say \"hi\""},
      {"", "empty name"},
      {"empty data", ""},
      {"line\r\nbreaks", "one\ntwo\rthree"},
      {"a=b", "=\"=\""},
      {"Маска", "Папка с файлами"},
      {"trailing ", " spaces  "},
      {"ends with backslash\\", "\\"},
  };
  Hive hive;
  for (const auto& v : values) hive.write_string("\\Software\\Test", v.name, v.data);

  const Hive back = Hive::parse(hive.render());
  Names names;
  for (const auto& v : values) {
    names.push_back(v.name);
    EXPECT_EQ(back.read_string("\\Software\\Test", v.name), v.data) << v.name;
  }
  EXPECT_EQ(back.value_names("\\Software\\Test"), names);
  EXPECT_EQ(back.render(), hive.render());
}

TEST(HiveParse, SkipsWhatItCannotReadAndKeepsTheRest) {
  // Bad lines sit between good ones, so a parser that gave up at the first would lose the later
  // values. Dropped are a value before the first key, a missing closing quote, text after the
  // closing quote, a dword and the unnamed @ value. The byte order mark, the mixed line ends and
  // the spaces after a key's bracket do no harm.
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
      "\"before any key\"=\"x\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Vantorel\\Options]  \n"
      "\"MainOptions\"=\"11111001\"\n"
      "\"unterminated\"=\"abc\n"
      "\"trailing\"=\"abc\" junk\n"
      "\"dword\"=dword:00000001\n"
      "@=\"default\"\n"
      "garbage line \x01\x02\xff\n"
      "\"Dirforcopy\"=\"C:\\VR_Files\"\r\n"
      "\"mainoptions\"=\"0\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
      "\"foreign\"=\"1\"\n"
      "[HKEY_CURRENT_USER\\Software\\Vantorel\\Options\\UnIncoming]\n"
      "[HKEY_CURRENT_USER\\Software\\Deep\\Child]\n"
      "\"v\"=\"1\"\n"
      "[broken\n"
      "\"after broken\"=\"x\"\n"
      "[HKEY_CURRENT_USER]\n"
      "\"at root\"=\"x\"\n";
  const Hive hive = Hive::parse(text);

  const std::string options = "\\Software\\Vantorel\\Options";
  // A later line of the same name (any case) replaces the data but keeps the first spelling.
  EXPECT_EQ(hive.value_names(options), (Names{"MainOptions", "Dirforcopy"}));
  EXPECT_EQ(hive.read_string(options, "MainOptions"), "0");
  // A backslash before an ordinary character is kept as written.
  EXPECT_EQ(hive.read_string(options, "Dirforcopy"), "C:\\VR_Files");
  EXPECT_TRUE(hive.key_exists(options + "\\UnIncoming"));
  EXPECT_TRUE(hive.value_names(options + "\\UnIncoming").empty());
  // A key line implies its parents.
  EXPECT_TRUE(hive.key_exists("\\Software\\Deep"));
  EXPECT_EQ(hive.read_string("\\Software\\Deep\\Child", "v"), "1");
  EXPECT_FALSE(hive.key_exists("\\Software\\Other"));
  // A key under another root has to end the current section; otherwise "foreign" would be stored
  // in Options, the last key accepted before it. The broken key line below follows the same rule.
  EXPECT_EQ(hive.render().find("foreign"), std::string::npos);
  EXPECT_EQ(hive.render().find("after broken"), std::string::npos);
  EXPECT_EQ(hive.render().find("at root"), std::string::npos);
}

TEST(HiveParse, EmptyOrBinaryTextIsAnEmptyHive) {
  // The length 5 is given because the text starts with zero bytes, where a plain C string would
  // end.
  for (const std::string& text : {std::string(), std::string("\0\0\xff\xfe[", 5), std::string("\r\n\r\n")}) {
    const Hive hive = Hive::parse(text);
    EXPECT_FALSE(hive.key_exists("\\Software"));
    EXPECT_EQ(hive.render(), "Windows Registry Editor Version 5.00\r\n");
  }
}

TEST(HiveNames, KeyAndValueNamesIgnoreLetterCase) {
  Hive hive;
  ASSERT_TRUE(hive.create_key("\\Software\\Vantorel\\Options"));
  // The leading backslash is optional, and doubled or trailing ones make no difference.
  for (const std::string key : {"\\SOFTWARE\\vantorel\\OPTIONS", "Software\\Vantorel\\Options",
                                "\\Software\\\\Vantorel\\Options\\"}) {
    EXPECT_TRUE(hive.key_exists(key)) << key;
  }

  hive.write_string("\\software\\VANTOREL\\options", "Dirforcopy", "/old");
  hive.write_string("\\Software\\Vantorel\\Options", "DirForCopy", "/new");
  hive.write_string("\\Software\\Vantorel\\Options", "МАСКА", "1");
  // Case is folded for Cyrillic letters too, so this replaces the data of the value above instead
  // of adding a second one.
  hive.write_string("\\Software\\Vantorel\\Options", "маска", "0");

  EXPECT_EQ(hive.value_names("\\Software\\Vantorel\\Options"), (Names{"Dirforcopy", "МАСКА"}));
  EXPECT_EQ(hive.read_string("\\Software\\Vantorel\\Options", "DIRFORCOPY"), "/new");
  EXPECT_EQ(hive.read_string("\\Software\\Vantorel\\Options", "Маска"), "0");
  // Only one key line per key, in its first spelling.
  const std::string text = hive.render();
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Vantorel\\Options]"), std::string::npos);
  EXPECT_EQ(text.find("VANTOREL"), std::string::npos);
}

TEST(HiveValues, EnumerationFollowsCreationOrder) {
  Hive hive;
  const std::string key = "\\Software\\Test";
  for (const std::string name : {"a", "b", "c"}) hive.write_string(key, name, "1");
  hive.write_string(key, "B", "2");  // rewrite: keeps place and spelling
  EXPECT_EQ(hive.value_names(key), (Names{"a", "b", "c"}));
  EXPECT_EQ(hive.read_string(key, "b"), "2");

  EXPECT_TRUE(hive.delete_value(key, "B"));
  EXPECT_FALSE(hive.delete_value(key, "b"));
  EXPECT_FALSE(hive.value_exists(key, "b"));
  hive.write_string(key, "B", "3");  // deleted and written again: moves to the end
  EXPECT_EQ(hive.value_names(key), (Names{"a", "c", "B"}));
  EXPECT_EQ(Hive::parse(hive.render()).value_names(key), (Names{"a", "c", "B"}));
}

TEST(HiveKeys, DeleteKeyTakesItsSubkeysAndNothingBeside) {
  Hive hive;
  hive.write_string("\\Software\\Vantorel\\Options", "MainOptions", "1");
  hive.write_string("\\Software\\Vantorel\\Options\\MopRas", "*.bak", "1");
  hive.create_key("\\Software\\Vantorel\\Options\\UnIncoming\\Deeper");
  // OptionsOld starts with the same text as the key deleted below. It survives only if a match has
  // to end at a backslash or at the end of the path.
  hive.write_string("\\Software\\Vantorel\\OptionsOld", "x", "1");

  EXPECT_TRUE(hive.delete_key("\\software\\vantorel\\options"));
  EXPECT_FALSE(hive.key_exists("\\Software\\Vantorel\\Options"));
  EXPECT_FALSE(hive.key_exists("\\Software\\Vantorel\\Options\\MopRas"));
  EXPECT_FALSE(hive.key_exists("\\Software\\Vantorel\\Options\\UnIncoming\\Deeper"));
  EXPECT_FALSE(hive.value_exists("\\Software\\Vantorel\\Options", "MainOptions"));
  EXPECT_TRUE(hive.key_exists("\\Software\\Vantorel"));
  EXPECT_EQ(hive.read_string("\\Software\\Vantorel\\OptionsOld", "x"), "1");
  EXPECT_FALSE(hive.delete_key("\\Software\\Vantorel\\Options"));

  // Created again, it starts empty.
  hive.create_key("\\Software\\Vantorel\\Options");
  EXPECT_TRUE(hive.value_names("\\Software\\Vantorel\\Options").empty());
}

TEST(HiveKeys, RootAndNamesWithLineBreaksAreRefused) {
  Hive hive;
  // The root exists even in an empty hive, but it can neither be deleted nor hold values.
  EXPECT_TRUE(hive.key_exists("\\"));
  EXPECT_FALSE(hive.delete_key("\\"));
  EXPECT_FALSE(hive.write_string("\\", "name", "x"));
  EXPECT_FALSE(hive.create_key("\\Software\\bad\nname"));
  EXPECT_FALSE(hive.write_string("\\Software\\bad\rname", "n", "x"));
  // The refusals above leave nothing behind, not even the parent Software that the bad paths would
  // have implied.
  EXPECT_FALSE(hive.key_exists("\\Software"));
  // A missing value reads as an empty string, the same as one stored empty; value_exists tells
  // them apart.
  EXPECT_EQ(hive.read_string("\\Missing", "name"), "");
  EXPECT_TRUE(hive.value_names("\\Missing").empty());
}

}  // namespace
TEST(HiveValues, LookUpsStayRightAfterDeletionsInALargeKey) {
  const std::string key = "\\Software\\Vantorel\\TypeRas";
  Hive hive;
  for (int i = 0; i < 2000; ++i) hive.write_string(key, "Маска" + std::to_string(i), std::to_string(i));
  // This moves the 1989 values after it one place forward. Lookups by name still have to reach the
  // right data, also after another key has come and gone.
  ASSERT_TRUE(hive.delete_value(key, "МАСКА10"));
  ASSERT_TRUE(hive.delete_key(key + "\\none") == false);
  hive.create_key("\\Software\\Other");
  ASSERT_TRUE(hive.delete_key("\\software\\other"));
  EXPECT_FALSE(hive.value_exists(key, "маска10"));
  EXPECT_EQ(hive.read_string(key, "маска11"), "11");
  EXPECT_EQ(hive.read_string(key, "МАСКА1999"), "1999");
  ASSERT_TRUE(hive.write_string(key, "маска10", "again"));  // back, at the end
  ASSERT_TRUE(hive.write_string(key, "МАСКА0", "zero"));    // kept in place and spelling
  const auto names = hive.value_names(key);
  // One value deleted and one added makes 2000 again. Маска11 has moved up to index 10, and
  // маска10 is back at the end in its new spelling.
  ASSERT_EQ(names.size(), 2000u);
  EXPECT_EQ(names.front(), "Маска0");
  EXPECT_EQ(names[10], "Маска11");
  EXPECT_EQ(names.back(), "маска10");
  EXPECT_EQ(hive.read_string(key, "Маска0"), "zero");
  const Hive back = Hive::parse(hive.render());
  EXPECT_EQ(back.value_names(key), names);
  EXPECT_EQ(back.read_string(key, "МАСКА10"), "again");
}

}  // namespace vr::settings
