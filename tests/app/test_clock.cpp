/*
 * Runs clock_text over a table of second counts and compares each text exactly, naming the count
 * on failure.
 */
#include <gtest/gtest.h>

#include "app/clock.h"

TEST(Clock, Text) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // 3909 is 3600 + 5 * 60 + 9, so each field needs a padding zero; from 100 hours on, the hours
  // widen instead of wrapping.
  const Case cases[] = {{0, "00:00:00"},           {200, "00:03:20"},
                        {3599, "00:59:59"},        {3600, "01:00:00"},
                        {3909, "01:05:09"},        {99 * 3600 + 3599, "99:59:59"},
                        {100 * 3600, "100:00:00"}, {1234 * 3600 + 61, "1234:01:01"}};
  for (const auto& c : cases) EXPECT_EQ(vr::app::clock_text(c.seconds), c.text) << c.seconds;
}
