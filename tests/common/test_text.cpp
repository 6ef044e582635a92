/*
 * Checks the text helpers: conversion between code page 1251 and UTF-8, counting and slicing by
 * character, case mapping, case-insensitive comparison and removal of a byte order mark. The cases
 * pin the awkward inputs, such as a character outside the code page, a stray byte in UTF-8 and
 * strings that differ in case alone.
 */
#include <gtest/gtest.h>

#include "common/text.h"

using namespace vr::text;

TEST(Cp1251, EveryByteRoundTrips) {
  // The counter is an int because an 8-bit type could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = cp1251_to_utf8(byte);
    EXPECT_EQ(length(utf8), 1u) << "byte " << b;
    EXPECT_EQ(utf8_to_cp1251(utf8), byte) << "byte " << b;
  }
}

TEST(Cp1251, KnownLetters) {
  EXPECT_EQ(cp1251_to_utf8("\xD4\xE0\xE9\xEB"), "Файл");
  EXPECT_EQ(cp1251_to_utf8("\xA8\xB8\xB9"), "Ёё№");
  EXPECT_EQ(utf8_to_cp1251("Файл"), "\xD4\xE0\xE9\xEB");
  EXPECT_EQ(utf8_to_cp1251("日"), "?");  // not in the code page
}

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(length("Проверено папок: "), 17u);
  EXPECT_EQ(mid("Проверено папок: 12", 17), "12");
  EXPECT_EQ(left("абвгд", 2), "аб");
  EXPECT_EQ(mid("abc", 5), "");
  // A stray byte that is not UTF-8 counts as one character and is kept.
  EXPECT_EQ(length("a\xFF"
                   "b"),
            3u);
  // The literal is split because a hex escape takes in the hex digits that follow it, and `b` is
  // one.
  EXPECT_EQ(mid("a\xFF"
                "b",
                1, 1),
            "\xFF");
}

TEST(Text, SimpleCaseMapping) {
  struct Case {
    const char* mixed;
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"ReadMe.TXT", "readme.txt", "README.TXT"},
      {"Фото Ёлки", "фото ёлки", "ФОТО ЁЛКИ"},
      {"ÄÖÜß", "äöüß", "ÄÖÜß"},  // ß has no one-letter upper case
      {"ŁÓDŹ", "łódź", "ŁÓDŹ"},
      {"ΑΒΓ δεζ", "αβγ δεζ", "ΑΒΓ ΔΕΖ"},
      {"Їжак Ґанок", "їжак ґанок", "ЇЖАК ҐАНОК"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.mixed), c.lower) << c.mixed;
    EXPECT_EQ(to_upper(c.mixed), c.upper) << c.mixed;
  }
  EXPECT_EQ(to_lower("a\xFF"
                     "B"),
            "a\xFF"
            "b");
}

TEST(Text, CaseInsensitiveOrderWithByteTies) {
  EXPECT_LT(compare_ci("apple", "Banana"), 0);
  // `[` is 0x5B, between `C` (0x43) and `c` (0x63), so this order holds when letters are compared
  // in lower case.
  EXPECT_LT(compare_ci("[b]", "c.txt"), 0);
  EXPECT_GT(compare_ci("b", "A"), 0);
  EXPECT_LT(compare_ci("B", "b"), 0);  // equal ignoring case: bytes decide
  EXPECT_EQ(compare_ci("same", "same"), 0);
  EXPECT_LT(compare_ci("ab", "abc"), 0);
  EXPECT_TRUE(equal_ci("DirForCopy", "Dirforcopy"));
  EXPECT_TRUE(equal_ci("Папка", "ПАПКА"));
  EXPECT_FALSE(equal_ci("a", "b"));
}

TEST(Text, StripsByteOrderMark) {
  std::string with = "\xEF\xBB\xBFtext";
  EXPECT_TRUE(strip_bom(with));
  EXPECT_EQ(with, "text");
  EXPECT_FALSE(strip_bom(with));
}
