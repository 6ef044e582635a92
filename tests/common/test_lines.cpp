/*
 * Pins down how a file is cut into lines and checks that the counting, plain and packed readers
 * agree on it. Lines are written with CR LF, while the readers also accept a bare LF. The plain
 * reader serves as the reference for the packed one, whose block-wise reading is tried with line
 * ends on the block border and with a callback that stops it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/lines.h"
#include "packed_strings.h"
#include "temp_dir.h"

namespace lines = vr::lines;

TEST(Lines, CountingRule) {
  vr::test::TempDir dir;
  struct Case {
    const char* bytes;
    std::size_t count;
  };
  // A line end closes a line and opens no new one, so "a\r\n" is 1 line, but text after the last
  // line end counts: "a\r\nb" is 2. An empty file is 1 empty line.
  const Case cases[] = {
      {"", 1},       {"a\r\n", 1},    {"a\r\nb\r\n", 2}, {"a\r\nb", 2},
      {"a\nb\n", 2}, {"\r\n\r\n", 2}, {"a\r\n\r\n", 2},
  };
  for (const auto& c : cases) {
    const auto path = dir.write("f", c.bytes);
    EXPECT_EQ(lines::count(path), c.count) << '"' << c.bytes << '"';
    EXPECT_EQ(lines::read(path)->size(), c.count) << '"' << c.bytes << '"';
  }
  // A missing file counts 0, which tells it from an empty file with its 1.
  EXPECT_EQ(lines::count(dir / "missing"), 0u);
  EXPECT_FALSE(lines::read(dir / "missing").has_value());
}

TEST(Lines, WriteAppendReadBack) {
  vr::test::TempDir dir;
  const auto path = dir / "f";
  ASSERT_TRUE(lines::write(path, {"/a/b", "Проверено папок: 3"}));
  // The empty string becomes a bare CR LF in the file and must come back as an empty line.
  ASSERT_TRUE(lines::append(path, {"", "x"}));
  EXPECT_EQ(vr::test::read_file(path), "/a/b\r\nПроверено папок: 3\r\n\r\nx\r\n");
  const auto back = lines::read(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (std::vector<std::string>{"/a/b", "Проверено папок: 3", "", "x"}));
  EXPECT_EQ(*lines::read_first(path, 2), (std::vector<std::string>{"/a/b", "Проверено папок: 3"}));
  EXPECT_FALSE(lines::write(dir / "missing-folder/f", {"x"}));
}

std::vector<std::string> unpacked(const vr::PackedLines& lines) {
  const std::vector<std::string> out = vr::test::strings(lines);
  for (std::size_t k = 0; k < out.size(); ++k)
    EXPECT_EQ(std::string(lines.c_str(k)), out[k]);  // C strings too
  return out;
}

// The packed reader cuts the lines as read() does, also where a line or its CR LF straddles the
// end of a block (64 KiB).
TEST(Lines, PackedReadCutsLinesAsReadDoes) {
  vr::test::TempDir dir;
  // With 65535 bytes before it, a CR is the last byte of the first block and its LF opens the
  // second. One more byte, the "y", moves the whole CR LF into the second block; the 100000 added
  // bytes make a line that spans three blocks.
  const std::string block_less_one(64 * 1024 - 1, 'x');
  const std::string cases[] = {
      "",
      "a",
      "a\r\nb\nc",
      "\r\n\r\n",
      "a\r",  // a CR on the last line, without a line end, stays
      block_less_one + "\r\nnext\r\n",
      block_less_one + "y\r\nnext",
      block_less_one + std::string(100000, 'z') + "\nend\n",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 12) + " (" + std::to_string(bytes.size()) + " bytes)");
    const auto path = dir.write("f", bytes);
    const auto packed = lines::read_packed(path, [] { return true; });
    ASSERT_TRUE(packed);
    EXPECT_EQ(unpacked(*packed), *lines::read(path));
  }
  EXPECT_FALSE(lines::read_packed(dir / "missing", [] { return true; }).has_value());
}

// A packed reader that may be ended: asked after every block, the lines as written while it goes
// on, none once it says stop.
TEST(Lines, PackedReadThatMayBeEnded) {
  vr::test::TempDir dir;
  std::vector<std::string> written;
  for (int k = 0; k < 30000; ++k) written.push_back("/folder/file " + std::to_string(k));  // ~9 blocks
  const auto path = dir / "f";
  ASSERT_TRUE(lines::write(path, written));
  int asked = 0;
  const auto all = lines::read_packed(path, [&] { return ++asked > 0; });
  ASSERT_TRUE(all);
  EXPECT_EQ(unpacked(*all), written);
  EXPECT_GE(asked, 6);
  asked = 0;
  // The third answer is false, so reading ends there: no lines are returned and the callback is
  // not asked a fourth time.
  EXPECT_FALSE(lines::read_packed(path, [&] { return ++asked < 3; }).has_value());
  EXPECT_EQ(asked, 3);
}

TEST(Lines, ReadersNeverBlockOnAFifo) {
  vr::test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "Report.txt").c_str(), 0600), 0);
  EXPECT_EQ(lines::count(dir / "Report.txt"), 0u);
  EXPECT_FALSE(lines::read_first(dir / "Report.txt", 9));
  EXPECT_FALSE(lines::read(dir / "Report.txt"));
}
