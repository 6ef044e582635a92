/*
 * Checks the text format of a report line and the file operations on a report: building and
 * splitting a line, appending, reading and erasing. Formatting and parsing run on plain strings,
 * while the file tests work in a temporary folder and compare file contents byte for byte. A
 * report has to exist before a line can be added, so the append tests write one first and then
 * check that a missing name stays missing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/paths.h"
#include "junk/junk_report.h"
#include "real_faults.h"
#include "temp_dir.h"

using vr::junk::ReportLine;
using vr::test::read_file;

TEST(JunkReport, LineHasFourFieldsEachEndedBySeparator) {
  EXPECT_EQ(vr::junk::report_line({"/tmp/a.tmp", "1,50 Кб", "25.12.2005", "13:45:10"}),
            "/tmp/a.tmp|1,50 Кб|25.12.2005|13:45:10|");
  // An empty size still gets its separator, so the date stays in the third column.
  EXPECT_EQ(vr::junk::report_line({"/tmp/gone.old", "", "01.02.2026", "00:00:01"}),
            "/tmp/gone.old||01.02.2026|00:00:01|");
}

// A closing separator is dropped first. If three or more separators remain, the last three pieces
// are size, date and time and the rest is the path: "/tmp/ends|||100|25.12.2005|13:45:10|" gives
// "/tmp/ends||" and "100". With fewer, the fields fill from the left, so "/tmp/a.tmp|512" gives a
// path and a size.
TEST(JunkReport, ParseFillsTheColumnsItsSeparatorsAllow) {
  struct Case {
    const char* line;
    ReportLine fields;
  };
  const std::vector<Case> cases = {
      {"/tmp/a.tmp|1,50 Кб|25.12.2005|13:45:10|", {"/tmp/a.tmp", "1,50 Кб", "25.12.2005", "13:45:10"}},
      {"/tmp/gone.old||25.12.2005|13:45:10|", {"/tmp/gone.old", "", "25.12.2005", "13:45:10"}},
      // A path may hold the separator: size, date and time are read from the end.
      {"/tmp/a|b|c.tmp|512|25.12.2005|13:45:10|", {"/tmp/a|b|c.tmp", "512", "25.12.2005", "13:45:10"}},
      {"/tmp/ends|||100|25.12.2005|13:45:10|", {"/tmp/ends||", "100", "25.12.2005", "13:45:10"}},
      {"/tmp/x|y|512|25.12.2005|13:45:10", {"/tmp/x|y", "512", "25.12.2005", "13:45:10"}},
      // Broken lines: only the fields that are there, nothing cut from them.
      {"/tmp/no-separator.tmp", {"/tmp/no-separator.tmp", "", "", ""}},
      {"/tmp/a.tmp|", {"/tmp/a.tmp", "", "", ""}},
      {"/tmp/a.tmp|512", {"/tmp/a.tmp", "512", "", ""}},
      {"/tmp/a.tmp|512|25.12.2005|", {"/tmp/a.tmp", "512", "25.12.2005", ""}},
      {"/tmp/a.tmp|512|25.12.2005|13:45", {"/tmp/a.tmp", "512", "25.12.2005", "13:45"}},
      {"", {"", "", "", ""}},
      {"|", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vr::junk::parse_report_line(c.line), c.fields) << c.line;
  }
}

TEST(JunkReport, AppendAddsOneLineToAnExistingReportOnly) {
  vr::test::TempDir dir;
  const std::string report = dir.write("Restored.txt", "");
  ASSERT_TRUE(vr::junk::append_report_line(report, {"/t/a.old", "10", "01.01.2026", "10:00:00"}));
  ASSERT_TRUE(vr::junk::append_report_line(report, {"/t/b.old", "", "01.01.2026", "10:00:01"}));
  // The CR LF comes after the line's own closing separator, and the second append must leave the
  // first line in place.
  EXPECT_EQ(read_file(report), "/t/a.old|10|01.01.2026|10:00:00|\r\n/t/b.old||01.01.2026|10:00:01|\r\n");

  // A report removed from outside is not made again: the line is lost.
  EXPECT_FALSE(vr::junk::append_report_line(dir / "Missing.txt", {"/t/c.old", "1", "d", "t"}));
  // A false result alone would not show whether an empty file had been left behind.
  EXPECT_FALSE(vr::paths::exists(dir / "Missing.txt"));
  // Nor is a link followed, or a folder written to.
  ASSERT_EQ(::symlink(report.c_str(), (dir / "Link.txt").c_str()), 0);
  EXPECT_FALSE(vr::junk::append_report_line(dir / "Link.txt", {"/t/c.old", "1", "d", "t"}));
  EXPECT_FALSE(vr::junk::append_report_line(dir.mkdir("Folder.txt"), {"/t/c.old", "1", "d", "t"}));
  // The link points at this same report, so a followed link would show up here as a third line.
  EXPECT_EQ(read_file(report), "/t/a.old|10|01.01.2026|10:00:00|\r\n/t/b.old||01.01.2026|10:00:01|\r\n");
}

TEST(JunkReport, ReadGivesTheLinesOfTheReport) {
  vr::test::TempDir dir;
  // A missing report gives no value, while an empty one gives a value with no lines, so a caller
  // can tell the two apart.
  EXPECT_FALSE(vr::junk::read_report(dir / "Restored.txt").has_value());
  EXPECT_EQ(vr::junk::read_report(dir.write("empty.txt", "")), std::vector<std::string>{});
  EXPECT_EQ(vr::junk::read_report(dir.write("crlf.txt", "a|1|d|t|\r\nb|2|d|t|\r\n")),
            (std::vector<std::string>{"a|1|d|t|", "b|2|d|t|"}));
  // A blank line in the middle is kept as an empty string and so is a last line without an end,
  // but a final line end adds no extra entry.
  EXPECT_EQ(vr::junk::read_report(dir.write("lf.txt", "a|1|d|t|\n\nlast without end")),
            (std::vector<std::string>{"a|1|d|t|", "", "last without end"}));
  // A FIFO at the name is refused instead of blocking the window.
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  EXPECT_FALSE(vr::junk::read_report(dir / "fifo.txt").has_value());
}

// Lines in UTF-8 stay as they are; a line that is not (an older report in code page 1251) is read
// in that code page, line by line.
TEST(JunkReport, ReadTakesALineThatIsNotUtf8AsCodePage1251) {
  vr::test::TempDir dir;
  const std::string path =
      dir.write("Restored.txt",
                "/d/\xD4\xEE\xF2\xEE.old|4|01.02.2026|10:11:12|\r\n/d/Фото.old|4|01.02.2026|10:11:12|\r\n");
  // The two lines differ in bytes but must come out equal. Converting the whole file in one go
  // would garble one of them.
  EXPECT_EQ(vr::junk::read_report(path), (std::vector<std::string>{"/d/Фото.old|4|01.02.2026|10:11:12|",
                                                                   "/d/Фото.old|4|01.02.2026|10:11:12|"}));
}

TEST(JunkReport, EraseEmptiesTheFileAndKeepsIt) {
  vr::test::TempDir dir;
  const std::string report = dir.write("Restored.txt", "a|1|d|t|\r\n");
  EXPECT_TRUE(vr::junk::erase_report(report));
  EXPECT_TRUE(vr::paths::is_regular_file(report));
  // The emptied file has to stay, because an append refuses a report that is not there.
  EXPECT_EQ(vr::paths::entry_size(report), 0);
  EXPECT_FALSE(vr::junk::erase_report(dir / "Missing.txt"));
  EXPECT_FALSE(vr::paths::exists(dir / "Missing.txt"));
}

TEST(JunkReport, AppendOnAFullDiskKeepsTheReportAsItWas) {
  vr::test::TempDir dir;
  vr::test::SmallDisk disk(dir.mkdir("disk"), "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  // 64 * 1024 bytes take up the whole 64k disk, so the new line finds no room.
  const std::string full(64 * 1024, 'r');
  const std::string report = dir.write("disk/Restored.txt", full);
  const bool appended = vr::junk::append_report_line(report, {"/t/a.old", "1", "d", "t"});
  // The report lies on the mounted disk, so it is read before the unmount and judged afterwards
  // from the saved values.
  const std::string after = read_file(report);
  disk.unmount();
  EXPECT_FALSE(appended);
  EXPECT_EQ(after, full);
}
