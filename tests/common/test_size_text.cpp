/*
 * Checks size texts at the borders between units, with a decimal comma and two cut decimals.
 */
#include <gtest/gtest.h>

#include "common/size_text.h"

TEST(SizeText, Table) {
  const vr::SizeUnits units{"Кб", "Мб", "Гб"};
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // 7 % of 1073741824 is 75161927.68, so 75161927 bytes past 5 Гб still read 5,06 and one more
  // byte gives 5,07.
  const Case cases[] = {
      {-1, "???"},
      {0, "0"},
      {1023, "1023"},
      {1024, "1,00 Кб"},
      {1536, "1,50 Кб"},
      {1048575, "1023,99 Кб"},
      {1048576, "1,00 Мб"},
      {5000000, "4,76 Мб"},
      {1073741823, "1023,99 Мб"},
      {1073741824, "1,00 Гб"},
      {5LL * 1073741824 + 1073741824LL * 7 / 100 + 1, "5,07 Гб"},
      {5LL * 1073741824 + 1073741824LL * 7 / 100, "5,06 Гб"},  // cut, never rounded
      {3LL << 40, "3072,00 Гб"},                               // past 2^31: 64-bit sizes
  };
  for (const auto& c : cases) EXPECT_EQ(vr::size_text(c.bytes, units), c.text) << c.bytes;
}
