#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/packed_lines.h"
#include "packed_strings.h"

namespace {

// Lines added one by one, the buffer growing many times over, read back whole: each as a view
// and as a C string, empty lines and lines longer than everything before them included.
TEST(PackedLines, LinesComeBackWholeWhileTheBufferGrows) {
  std::vector<std::string> added = {"", "/a", ""};
  for (int k = 0; k < 20000; ++k)
    added.push_back("/folder " + std::to_string(k % 97) + "/file " + std::to_string(k));
  added.push_back(std::string(300000, 'x'));
  added.emplace_back();
  vr::PackedLines lines;
  for (const std::string& line : added) lines.push_back(line);
  ASSERT_EQ(lines.size(), added.size());
  EXPECT_EQ(vr::test::strings(lines), added);
  for (std::size_t k = 0; k < added.size(); ++k) ASSERT_EQ(std::string(lines.c_str(k)), added[k]) << k;
  EXPECT_EQ(lines.back(), "");

  // Equal lines compare equal, whatever room each was given; a line more or one byte else differs.
  vr::PackedLines reserved;
  reserved.reserve(64 << 20);
  for (const std::string& line : added) reserved.push_back(line);
  EXPECT_EQ(reserved, lines);
  EXPECT_EQ(vr::PackedLines(added), lines);
  added[5][1] = 'F';  // same length, one byte else
  EXPECT_FALSE(vr::PackedLines(added) == lines);
  added[5][1] = 'f';
  added.pop_back();
  EXPECT_FALSE(vr::PackedLines(added) == lines);
  EXPECT_EQ(vr::PackedLines(), vr::PackedLines(std::vector<std::string>{}));
}

// Moved lines go whole to their new owner; the one moved from is empty and takes lines again.
TEST(PackedLines, AMovedFromBufferIsEmptyAndFillsAgain) {
  vr::PackedLines lines({"/a", "/bb"});
  lines.reserve(64);  // room left over, which the move takes along
  vr::PackedLines taken(std::move(lines));
  EXPECT_EQ(vr::test::strings(taken), (std::vector<std::string>{"/a", "/bb"}));
  EXPECT_TRUE(lines.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is the point
  lines.push_back("/c");
  EXPECT_EQ(lines, vr::PackedLines({"/c"}));
  taken = std::move(lines);
  EXPECT_EQ(vr::test::strings(taken), std::vector<std::string>{"/c"});
  EXPECT_TRUE(lines.empty());  // NOLINT(bugprone-use-after-move)
  lines.push_back("/d");
  EXPECT_EQ(std::string(lines.c_str(0)), "/d");
}

}  // namespace
