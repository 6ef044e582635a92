/*
 * Exercises the copy list from table rows to a saved file and back. Rows are first split into
 * groups by their marks, and the marks are rebuilt when rows leave. Groups of listed files then
 * become CSV or JSON text, with the format picked from the path or the dialog's filter. That text
 * is checked directly, through Python, and through read_export, which must give back the same
 * paths byte for byte. The write tests work in temporary folders, and the time test changes the
 * process's time zone.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "cleanup/export_list.h"
#include "cleanup/row_groups.h"
#include "read_back.h"
#include "temp_dir.h"

using namespace vr::cleanup;

namespace {

using Groups = std::vector<std::vector<std::size_t>>;

// One single-character mark per row, so "0011" stands for four rows in two groups.
std::vector<std::string> marks_of(const std::string& chars) {
  std::vector<std::string> marks;
  for (char c : chars) marks.emplace_back(1, c);
  return marks;
}

}  // namespace

TEST(RowGroups, RunsOfEqualMarks) {
  // A group ends where the mark changes, not where a new value appears: rows 5 and 6 carry "0"
  // again yet form a third group, apart from rows 0 and 1.
  EXPECT_EQ(row_groups(marks_of("0011100"), 7), (Groups{{0, 1}, {2, 3, 4}, {5, 6}}));
  EXPECT_EQ(row_groups(marks_of("0011"), 3), (Groups{{0, 1}, {2}})) << "only the rows the view holds";
  EXPECT_EQ(row_groups({}, 2), (Groups{{0, 1}})) << "a single pair has no marks";
  EXPECT_EQ(row_groups(marks_of("01"), 0), Groups{});
}

TEST(RowGroups, RowsLeftAfterSomeGoAsRemoveRowLeavesThem) {
  struct Case {
    const char* name;
    // Marks only tell neighbouring groups apart, so they must be rebuilt when a whole group goes.
    // In "0001100" without row 3, row 4 would be alone and goes too; the groups {0, 1, 2} and {5,
    // 6} now touch and both had "0", so the later one becomes "1" and the result is "00011".
    std::string marks;
    std::size_t rows;
    std::vector<std::size_t> leaving;
    // Indices into the rows as they were before the removal, in ascending order.
    std::vector<std::size_t> left;
    std::string left_marks;
  };
  const std::vector<Case> cases = {
      {"one of three goes", "0001100", 7, {1}, {0, 2, 3, 4, 5, 6}, "001100"},
      {"a group left with one row goes whole, the later groups swap marks",
       "0001100",
       7,
       {3},
       {0, 1, 2, 5, 6},
       "00011"},
      {"the first group goes whole", "0011100", 7, {0}, {2, 3, 4, 5, 6}, "00011"},
      {"every extra copy goes: nothing is left", "0011", 4, {1, 3}, {}, ""},
      {"order of the leaving rows does not matter", "000111", 6, {5, 0}, {1, 2, 3, 4}, "0011"},
      {"a single pair has no marks", "", 2, {1}, {}, ""},
      {"nothing leaves", "0011", 4, {}, {0, 1, 2, 3}, "0011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RowsLeft left = rows_left_after(marks_of(c.marks), c.rows, c.leaving);
    EXPECT_EQ(left.rows, c.left);
    EXPECT_EQ(left.marks, marks_of(c.left_marks));
  }
}

// The extension is matched without regard to case, and whatever is not .json becomes CSV. The last
// path has "json" as its whole name, with no dot, so it has no extension.
TEST(ExportFormat, ByTheExtension) {
  EXPECT_EQ(export_format("/x/copies.json"), ExportFormat::Json);
  EXPECT_EQ(export_format("/x/copies.JSON"), ExportFormat::Json);
  EXPECT_EQ(export_format("/x/copies.csv"), ExportFormat::Csv);
  EXPECT_EQ(export_format("/x/copies"), ExportFormat::Csv);
  EXPECT_EQ(export_format("/x/json"), ExportFormat::Csv);
}

// The offset comes from the process's time zone, so each change of TZ is followed by tzset, which
// makes the C library take it up. The test ends on UTC, and later tests in the same process run
// with that.
TEST(IsoTime, ExtendedFormWithTheOffset) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(iso_time(0), "1970-01-01T00:00:00+00:00");
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  // 1782000000 is exactly 20625 days after the epoch, midnight UTC; Berlin is on summer time in
  // June, hence 02:00 and +02:00.
  EXPECT_EQ(iso_time(1782000000), "2026-06-21T02:00:00+02:00");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// A path is its bytes: in CSV as they are, in JSON each byte outside valid UTF-8 as "\udcXX".
TEST(ExportText, PathsThatAreNotUtf8) {
  // Cuts the path's value, quotes included, out of the JSON text. It relies on the writer's exact
  // spacing and on "size" following "path"; the 8 is the length of the searched text up to the
  // value.
  const auto json_path = [](const std::string& path) {
    const std::string text = json_text({{ListedFile{path, std::nullopt, std::nullopt}}});
    const std::size_t at = text.find("\"path\": ") + 8;
    return text.substr(at, text.find(", \"size\"") - at);
  };
  EXPECT_EQ(json_path("/Фото é.jpg"), "\"/Фото é.jpg\"");
  EXPECT_EQ(json_path("/a\xff"
                      "b"),
            "\"/a\\udcffb\"");
  EXPECT_EQ(json_path("/\xC3"), "\"/\\udcc3\"") << "a cut sequence";
  // These three bytes would encode U+D800, which UTF-8 does not allow, so each byte is escaped on
  // its own.
  EXPECT_EQ(json_path("/\xED\xA0\x80"), "\"/\\udced\\udca0\\udc80\"") << "an encoded surrogate";
  EXPECT_EQ(json_path("/q\"\\\n"), "\"/q\\\"\\\\\\u000a\"");
  const std::string csv = csv_text({{ListedFile{"/lat\xe9in.txt", 3, std::nullopt}}});
  // The row starts after the header's CRLF: group 1, the raw path bytes, size 3, and an empty
  // field for the unknown time.
  EXPECT_NE(csv.find("\r\n1,/lat\xe9in.txt,3,\r\n"), std::string::npos) << csv;
}

// The save dialog's file type decides the format, and a name without a suffix gets its own.
TEST(ExportFormat, TheFileTypeChosenAndTheSuffix) {
  EXPECT_EQ(format_of_filter("JSON (*.json)"), ExportFormat::Json);
  EXPECT_EQ(format_of_filter("CSV (*.csv)"), ExportFormat::Csv);
  EXPECT_EQ(format_of_filter(""), std::nullopt);
  EXPECT_EQ(export_filters(), "CSV (*.csv);;JSON (*.json)");
  EXPECT_EQ(with_suffix("/x/copies", ExportFormat::Json), "/x/copies.json");
  // A dot in a folder's name is no suffix; only the last part of the path counts.
  EXPECT_EQ(with_suffix("/x.d/copies", ExportFormat::Csv), "/x.d/copies.csv");
  // A suffix already there stays, even when it differs from the chosen format.
  EXPECT_EQ(with_suffix("/x/copies.txt", ExportFormat::Json), "/x/copies.txt");
  // The leading dot of a hidden file does not count as the start of a suffix.
  EXPECT_EQ(with_suffix("/x/.copies", ExportFormat::Csv), "/x/.copies.csv");
}

// Files with every character that needs quoting or escaping, read back by Python's csv and json.
TEST(WriteExport, PythonReadsBackEveryFile) {
  vr::test::TempDir dir;
  const std::string plain = dir.write("tree/plain.txt", "12345");
  const std::string comma = dir.write("tree/a,b \"quoted\".txt", "12345");
  const std::string newline = dir.write("tree/line\nbreak\\tab\t.txt", "12345");
  const std::string cyrillic = dir.write("tree/Фото.jpg", "xy");
  const std::string invalid = dir.write("tree/bad\xff.jpg", "xy");
  // Never created, so its size and time are unknown and must come back as empty fields.
  const std::string missing = dir / "tree/gone.jpg";
  for (const auto& path : {plain, comma, newline, cyrillic, invalid}) {
    // Access and modification time, set to a fixed second so that the expected stamps are known.
    const timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }
  const std::vector<ListedGroup> groups = {
      {listed_file(plain), listed_file(comma), listed_file(newline)},
      {listed_file(cyrillic), listed_file(invalid), listed_file(missing)},
  };
  // The path goes in as hex, so a comma, a line break or an invalid byte in it cannot be mistaken
  // for part of the line's own layout.
  const auto line = [](int group, const std::string& path, const std::string& size,
                       const std::string& stamp) {
    return std::to_string(group) + "|" + vr::test::hex_of(path) + "|" + size + "|" + stamp;
  };
  const std::vector<std::string> expected = {
      line(1, plain, "5", "1700000000"),   line(1, comma, "5", "1700000000"),
      line(1, newline, "5", "1700000000"), line(2, cyrillic, "2", "1700000000"),
      line(2, invalid, "2", "1700000000"), line(2, missing, "", ""),
  };
  for (const char* name : {"copies.csv", "copies.json"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(write_export(dir / name, groups));
    EXPECT_EQ(vr::test::read_back(dir / name, dir / "read_back.py"), expected);
  }
}

TEST(WriteExport, EmptyListAndTheHeader) {
  vr::test::TempDir dir;
  ASSERT_TRUE(write_export(dir / "none.csv", {}));
  // Without groups the CSV still has its header row, while the JSON is an empty array.
  EXPECT_EQ(vr::test::read_file(dir / "none.csv"), "group,path,size,modified\r\n");
  ASSERT_TRUE(write_export(dir / "none.json", {}));
  EXPECT_EQ(vr::test::read_file(dir / "none.json"), "[]\n");
}

TEST(WriteExport, ReplacesAnOldListAndFailsWhereNoFileCanBe) {
  vr::test::TempDir dir;
  const std::string file = dir.write("tree/a.txt", "a");
  const std::string old = dir.write("out/copies.csv", "old list");
  ASSERT_TRUE(write_export(old, {{listed_file(file)}}));
  // One file is read back, so the old text was replaced and not added to.
  EXPECT_EQ(vr::test::read_back(old, dir / "read_back.py").size(), 1u);
  // The parent folder does not exist, and write_export reports failure instead of creating it.
  EXPECT_FALSE(write_export(dir / "missing/copies.csv", {{listed_file(file)}}));
  dir.mkdir("out/taken.json");
  EXPECT_FALSE(write_export(dir / "out/taken.json", {{listed_file(file)}})) << "a folder at the name";
}

// What the export writes reads back: the groups, each file's path and size.
TEST(ReadExport, BothFormatsReadBackWhatWasWritten) {
  const std::vector<ListedGroup> groups = {
      {{"/a/plain.txt", 12, 1700000000}, {"/b/comma, \"quotes\" and\nline\rbreaks", 12, std::nullopt}},
      {{"/c/Фото ü \\ back\tslash", std::nullopt, 5}, {"/d/😀 x", 0, 0}, {"/e/\x01control", 0, 0}},
      {{"/f/lat\xe9in \xff\xed\xa0\x80", 1, 0}, {"/g/\xc3", 1, 0}},  // bytes that are not UTF-8
  };
  for (const std::string& text : {csv_text(groups), json_text(groups)}) {
    SCOPED_TRACE(text);
    const auto read = read_export(text);
    ASSERT_TRUE(read);
    // The counts are asserted before the loops index into both lists, since a shorter result would
    // be read past its end.
    ASSERT_EQ(read->size(), groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      ASSERT_EQ((*read)[g].size(), groups[g].size());
      for (std::size_t f = 0; f < groups[g].size(); ++f) {
        EXPECT_EQ((*read)[g][f].path, groups[g][f].path);
        EXPECT_EQ((*read)[g][f].size, groups[g][f].size);
      }
    }
  }
  // An empty list is a valid one: the result holds a value with no groups, unlike the nullopt for
  // wrong text.
  EXPECT_EQ(read_export(json_text({}))->size(), 0u);
  EXPECT_EQ(read_export(csv_text({}))->size(), 0u);
}

TEST(ReadExport, ListsOfTheirFormWrittenElsewhereAndWrongOnes) {
  // Another writer's spacing, escapes, members and line ends.
  const auto json = read_export(
      "\xEF\xBB\xBF [ [ {\"modified\": {\"nested\": [1, 2.5e3, true]}, \"path\": "
      "\"/x/caf\\u00e9\\ud83d\\ude00\","
      " \"size\": null, \"extra\": \"\\\"\"} ,{\"path\":\"/y\\/z\"}], [] ]\n");
  ASSERT_TRUE(json);
  // The empty inner array counts as a group of its own. The byte order mark, the unknown member
  // and the nested "modified" value are passed over.
  ASSERT_EQ(json->size(), 2u);
  EXPECT_EQ((*json)[0][0].path, "/x/caf\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ((*json)[0][0].size, std::nullopt);
  EXPECT_EQ((*json)[0][1].path, "/y/z");
  const auto csv = read_export("group,path,size,modified\n7,/a,3,\n7,\"/b\",3,x\n\n2,/c,,\n2,/d,1,\n7,/e,1,");
  // Bare line feeds, a blank line, a last row without a line end and a "modified" field that is no
  // number are all accepted.
  ASSERT_TRUE(csv);
  ASSERT_EQ(csv->size(), 3u);  // a row whose number differs from the row above starts a group
  EXPECT_EQ((*csv)[0].size(), 2u);
  // The number 7 comes back after group 2 and opens a third group instead of joining the first.
  EXPECT_EQ((*csv)[2][0].path, "/e");

  // One wrong spot rejects the whole text, with no partial list. Among the cases are text after
  // the closing bracket, a negative size, a lone surrogate that stands for no byte, a raw line
  // break inside a JSON string, an empty path, a missing CSV column, an unclosed quote and a quote
  // inside an unquoted field.
  for (const char* wrong :
       {"", "hello", "[", "[[{\"size\": 1}]]", "[[{\"path\": 1}]]", "[[{\"path\": \"/a\"}]] x",
        "[[{\"path\": \"/a\", \"size\": -1}]]", "[[{\"path\": \"/a\\q\"}]]", "[[{\"path\": \"/a\\ud800\"}]]",
        "[{\"path\": \"/a\"}]", "[[{\"path\": \"/a\n\"}]]", "[[{\"path\": \"\"}]]", "group,path,size\n1,/a,1",
        "group,path,size,modified\n1,/a,1", "group,path,size,modified\n1,\"/a,1,",
        "group,path,size,modified\n1,/a,one,", "group,path,size,modified\n1,/a\"b\",1,",
        "group,path,size,modified\n1,,1,"}) {
    EXPECT_FALSE(read_export(wrong)) << wrong;
  }
}
