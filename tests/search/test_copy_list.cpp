/*
 * Runs a CopyList against real files in temporary folders and checks the exact bytes of
 * Report.txt, or what is parsed back from it. A list has eight header lines, with copy lines of a
 * mark, a separator and a path from the ninth on. The scan builds the header in a fixed order
 * (five lines, the file count, then the title), rows are appended after it, and reset_to_header or
 * read_for_reload reads it back. Most expected bytes come from kGoodHeader and crlf_lines, so a
 * change of layout shows up across many tests. The last tests make writes fail or put a link in
 * the way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/paths.h"
#include "common/text.h"
#include "real_faults.h"
#include "search/copy_list.h"
#include "temp_dir.h"
#include "test_texts.h"

using vr::search::CopyHeader;
using vr::search::CopyLine;
using vr::search::CopyList;
using vr::search::ReloadCheck;
using vr::test::NumberTexts;
using vr::test::read_file;

namespace {

// Text #n reads "T<n>", so a wrong number shows in the bytes.
std::string crlf_lines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and an empty string becomes a bare CR LF, which still counts
  // as a line of the list.
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Tests reach into this by position, counted from zero: 1 is the folder, 3 the mask, 4 and 5 the
// counts, 6 the empty line, 7 the title. Copy line counts below are worked out as the line count
// minus these eight.
const std::vector<std::string> kGoodHeader = {
    "T186", "/home/u/Фото", "T187", "*.jpg", "Проверено папок: 3", "Проверено файлов: 12", "", "T191"};

// Both vectors are taken by value, so the shared kGoodHeader is copied before the tail is added to
// it.
std::vector<std::string> with_header(std::vector<std::string> header, std::vector<std::string> tail) {
  header.insert(header.end(), tail.begin(), tail.end());
  return header;
}

}  // namespace

TEST(CopyList, ScanWritesTheHeaderInThreeSteps) {
  vr::test::TempDir dir;
  NumberTexts texts;
  CopyList list(dir.path());
  dir.write("Report.txt", "an older and much longer copy list\r\n0|/a\r\n0|/b\r\n");

  // The older list is longer than the five new lines, so writing over its front without dropping
  // the rest would leave old rows behind and fail the byte comparison.
  ASSERT_TRUE(list.write_scan_header(texts, "/home/u/Фото", "*.jpg", 3));
  const std::string five = crlf_lines({"T186", "/home/u/Фото", "T187", "*.jpg", "Проверено папок: 3"});
  EXPECT_EQ(read_file(list.path()), five);
  ASSERT_TRUE(list.append_file_count(12));
  ASSERT_TRUE(list.append_title(texts));
  EXPECT_EQ(read_file(list.path()), crlf_lines(kGoodHeader));
  // Nine lines are asked for, one more than the header has, so a stray ninth line would show here.
  EXPECT_EQ(list.read_up_to(9), kGoodHeader);
  EXPECT_FALSE(list.has_copy_lines());
}

TEST(CopyList, FallbackHeaderGivesUnknownFolderAndQuestionMarks) {
  vr::test::TempDir dir;
  NumberTexts texts;
  CopyList list(dir.path());
  ASSERT_TRUE(list.write_fallback_header(texts));
  EXPECT_EQ(read_file(list.path()), crlf_lines({"T186", "T195", "T187", "*.*", "Проверено папок: ?",
                                                "Проверено файлов: ?", "", "T191"}));
  // The counts come back as text, which is how "?" can stand where a scan gives a number.
  EXPECT_EQ(list.reset_to_header(), (CopyHeader{"T195", "*.*", "?", "?"}));
  // The fallback folder is no absolute path, so such a list never reloads.
  dir.write("f", "x");
  ASSERT_TRUE(list.append_pair(dir / "f", dir / "f"));
  EXPECT_EQ(list.read_for_reload().check, ReloadCheck::not_vantorel);
}

// Paths are never cut: the folder stays whole, the other lines are cut.
TEST(CopyList, ResetKeepsEightHeaderLinesCutTo255CharactersButTheFolder) {
  // The slash and 299 letters make 300 characters in 599 bytes.
  std::string folder300 = "/";
  for (int i = 0; i < 299; ++i) folder300 += "ж";  // two bytes each: the cut counts characters
  ASSERT_EQ(vr::text::length(folder300), 300u);
  // Dropping the slash and adding a letter gives 300 two-byte letters. Cut to 255 characters they
  // take 510 bytes; a cut at 255 bytes would fall inside the 128th letter.
  const std::string label300 = folder300.substr(1) + "ж";
  const std::string label255 = vr::text::left(label300, 255);
  const std::string mask300 = "*." + std::string(298, 'm');
  const std::string mask255 = vr::text::left(mask300, 255);

  struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> after;
    CopyHeader header;
  };
  // The header expected in each case holds the values after the cut and without the labels:
  // "Проверено папок: 17" gives "17", and a missing line gives an empty string.
  const std::vector<Case> cases = {
      {"long lines cut but the folder, copy lines dropped",
       crlf_lines(with_header({label300, folder300, "T187", mask300, "Проверено папок: 17",
                               "Проверено файлов: 250", "", label300},
                              {"0|/a/b", "0|/a/c"})),
       {label255, folder300, "T187", mask255, "Проверено папок: 17", "Проверено файлов: 250", "", label255},
       {folder300, mask255, "17", "250"}},
      {"short header completed with empty lines",
       "T186\r\n/x\r\nT187\r\n",
       {"T186", "/x", "T187", "", "", "", "", ""},
       {"/x", "", "", ""}},
      {"line feeds alone, last line without an end",
       "T186\n/y\nT187\n*.mp3\nПроверено папок: 0\nПроверено файлов: 1\n\nT191",
       {"T186", "/y", "T187", "*.mp3", "Проверено папок: 0", "Проверено файлов: 1", "", "T191"},
       {"/y", "*.mp3", "0", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vr::test::TempDir dir;
    CopyList list(dir.path());
    dir.write("Report.txt", c.before);
    // The call both returns the header and rewrites the file, so the bytes are read after it. Line
    // feeds alone come out as CR LF, and a last line without an end gets one.
    EXPECT_EQ(list.reset_to_header(), c.header);
    EXPECT_EQ(read_file(list.path()), crlf_lines(c.after));
  }
}

TEST(CopyList, CopyLinesOnlyForAbsolutePathsLongerThanOneCharacter) {
  vr::test::TempDir dir;
  CopyList list(dir.path());
  EXPECT_FALSE(list.append_pair("/p/a", "/p/b"));
  EXPECT_FALSE(list.exists()) << "appending never creates the list";

  dir.write("Report.txt", crlf_lines(kGoodHeader));
  // Marks and paths pair up by index. Four of the seven rows are dropped: "/" is too short, one
  // path is relative, one is empty, and one has a line break that would split its row in two. The
  // call still succeeds, as dropped rows are no failure.
  ASSERT_TRUE(
      list.append_rows({"0", "0", "1", "1", "1", "0", "0"},
                       {"/m/a.mp3", "/m/b.mp3", "/", "relative/c.mp3", "", "/x/line\nbreak", "/n/d.mp3"}));
  ASSERT_TRUE(list.append_pair("/p/a", "/p/b"));
  EXPECT_EQ(
      read_file(list.path()),
      crlf_lines(with_header(kGoodHeader, {"0|/m/a.mp3", "0|/m/b.mp3", "0|/n/d.mp3", "0|/p/a", "0|/p/b"})));
  EXPECT_TRUE(list.has_copy_lines());
}

TEST(CopyList, CopyLinesExistFromTheNinthLine) {
  // The limit lies between eight and nine lines. An empty ninth line already counts as a copy
  // line, since its content is not looked at.
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"T186", "/x", "T187", "*.*", "Проверено папок: 0"}, false},
      {kGoodHeader, false},
      {with_header(kGoodHeader, {"0|/a"}), true},
      {with_header(kGoodHeader, {""}), true},
  };
  for (const auto& [lines, expected] : cases) {
    vr::test::TempDir dir;
    CopyList list(dir.path());
    dir.write("Report.txt", crlf_lines(lines));
    EXPECT_EQ(list.has_copy_lines(), expected) << lines.size() << " lines";
    EXPECT_EQ(list.read_up_to(9).size(), std::min<std::size_t>(lines.size(), 9));
  }
  vr::test::TempDir dir;
  CopyList missing(dir.path());
  EXPECT_FALSE(missing.has_copy_lines());
  EXPECT_TRUE(missing.read_up_to(9).empty());
  dir.write("Report.txt", "x");
  EXPECT_TRUE(missing.remove());
  EXPECT_FALSE(missing.exists());
}

TEST(CopyList, ReloadChecksInOrder) {
  vr::test::TempDir dir;
  const std::string a = dir.write("files/a.jpg", "A"), b = dir.write("files/b.jpg", "B");
  const std::string c = dir.write("files/c.jpg", "C"), d = dir.write("files/d.jpg", "D");
  // Both are names that a row can hold but that are no regular file: one does not exist, the other
  // is a folder despite its ending.
  const std::string gone = dir / "files/gone.jpg", folder = dir.mkdir("files/sub.jpg");
  auto header_with = [](int line, std::string text) {
    auto header = kGoodHeader;
    header[line] = std::move(text);
    return header;
  };

  struct Case {
    const char* what;
    std::vector<std::string> lines;
    ReloadCheck check;
    std::vector<CopyLine> parsed;
  };
  // In the case of gone files, nine copy lines give four rows. "2|" before a missing file is
  // passed over, while "2|" before an existing one ends the reload with bad_mark and no rows, even
  // those already accepted. "1?" is read as mark 1, so the character after the mark is not
  // compared.
  const std::vector<Case> cases = {
      {"header only", kGoodHeader, ReloadCheck::no_copy_lines, {}},
      {"five lines of a scan without files",
       {"T186", "/x", "T187", "*.*", "Проверено папок: 0"},
       ReloadCheck::no_copy_lines,
       {}},
      {"fallback folder",
       with_header(header_with(1, "Не известно"), {"0|" + a, "0|" + b}),
       ReloadCheck::not_vantorel,
       {}},
      {"drive letter folder",
       with_header(header_with(1, "C:\\Music"), {"0|" + a, "0|" + b}),
       ReloadCheck::not_vantorel,
       {}},
      {"empty folder line",
       with_header(header_with(1, ""), {"0|" + a, "0|" + b}),
       ReloadCheck::not_vantorel,
       {}},
      {"mask without *.",
       with_header(header_with(3, "mp3"), {"0|" + a, "0|" + b}),
       ReloadCheck::not_vantorel,
       {}},
      {"mask *mp3", with_header(header_with(3, "*mp3"), {"0|" + a, "0|" + b}), ReloadCheck::not_vantorel, {}},
      {"bad mark on an existing file",
       with_header(kGoodHeader, {"0|" + a, "0|" + b, "2|" + c, "2|" + d}),
       ReloadCheck::bad_mark,
       {}},
      {"gone files skipped before their mark",
       with_header(kGoodHeader, {"0|" + a, "0|" + b, "1|" + gone, "2|" + gone, "x", "", "1|" + folder,
                                 "1?" + c, "1|" + d}),
       ReloadCheck::ok,
       {{"0", a}, {"0", b}, {"1", c}, {"1", d}}},
      {"labels in another language are not compared",
       with_header({"Folder:", "/z", "Mask:", "*.*", "", "", "x", "FOUND:"}, {"1|" + a, "1|" + b}),
       ReloadCheck::ok,
       {{"1", a}, {"1", b}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vr::test::TempDir work;
    CopyList list(work.path());
    const std::string bytes = crlf_lines(c.lines);
    work.write("Report.txt", bytes);
    std::size_t calls = 0, last_done = 0, last_total = 0;
    const auto result = list.read_for_reload([&](std::size_t done, std::size_t total) {
      ++calls;
      last_done = done;
      last_total = total;
    });
    EXPECT_EQ(result.check, c.check);
    EXPECT_EQ(result.lines, c.parsed);
    EXPECT_FALSE(result.too_many);
    EXPECT_EQ(read_file(list.path()), bytes) << "the checks only read";
    // Progress is reported once per copy line, skipped ones included, so nine lines with four rows
    // still make nine calls. For the other results the number of calls is left open.
    if (c.check == ReloadCheck::ok) {
      EXPECT_EQ(result.copy_line_count, c.lines.size() - 8);
      EXPECT_EQ(calls, c.lines.size() - 8);
      EXPECT_EQ(last_done, last_total);
      EXPECT_EQ(result.header.folder, c.lines[1]);
    }
  }

  // A list that does not exist gives the same result as one with a header alone.
  CopyList missing(dir / "nowhere");
  EXPECT_EQ(missing.read_for_reload().check, ReloadCheck::no_copy_lines);
}

// Relative lines would be taken against the current folder and name a file already listed by its
// absolute path; a NUL byte would show one name and act on the part before it.
TEST(CopyList, ReloadTakesOnlyPlainAbsolutePaths) {
  vr::test::TempDir dir;
  const std::string a = dir.write("a", "A"), b = dir.write("sub/b", "B");
  char old_folder[4096];
  ASSERT_NE(::getcwd(old_folder, sizeof old_folder), nullptr);
  // From inside this folder "a", "./a" and "sub/b" do name existing files, so they can be refused
  // for their form and not merely for being missing.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // Twelve lines, two of them accepted. The others reach the same files by relative names, dots,
  // doubled or trailing slashes, or carry a NUL. That NUL is added as a char, because a string
  // literal would end at it.
  const std::vector<std::string> tail = {
      "0|" + a,
      "0|a",
      "0|./a",
      "0|sub/b",
      "2|a",  // skipped before its mark is looked at
      "0|" + dir.path() + "/./a",
      "0|" + dir.path() + "/sub/../a",
      "0|" + dir.path() + "//a",
      "0|" + dir.path() + "/sub/b/",
      "0|" + std::string("/") + dir.path(),
      std::string("0|") + a + '\0' + "shown",
      "0|" + b,
  };
  dir.write("Report.txt", crlf_lines(with_header(kGoodHeader, tail)));
  const auto result = CopyList(dir.path()).read_for_reload();
  // The old folder is restored before the results are checked and before the temporary folder goes
  // away, so later tests do not run in a removed folder.
  ASSERT_EQ(::chdir(old_folder), 0);
  EXPECT_EQ(result.check, ReloadCheck::ok);
  EXPECT_EQ(result.lines, (std::vector<CopyLine>{{"0", a}, {"0", b}}));
  EXPECT_EQ(result.copy_line_count, tail.size());
}

TEST(CopyList, ReloadStopsAtTheRowLimit) {
  vr::test::TempDir dir;
  const std::string file = dir.write("files/same.jpg", "S");
  // One file is enough to pass the limit, because repeated rows are not merged. The list is two
  // rows too long: the rows stop at the limit, while copy_line_count still gives the full number.
  std::vector<std::string> tail(vr::search::kMaxReloadRows + 2, "0|" + file);
  dir.write("Report.txt", crlf_lines(with_header(kGoodHeader, tail)));
  const auto result = CopyList(dir.path()).read_for_reload();
  EXPECT_EQ(result.check, ReloadCheck::ok);
  EXPECT_TRUE(result.too_many);
  EXPECT_EQ(result.lines.size(), vr::search::kMaxReloadRows);
  EXPECT_EQ(result.copy_line_count, tail.size());
}

TEST(CopyList, FailedHeaderWritesAndAppendsReportFailureAndKeepTheOldList) {
  vr::test::TempDir dir;
  const std::string work = dir.mkdir("work");
  vr::test::SmallDisk disk(work, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  const NumberTexts texts;
  CopyList list(work);
  const std::string long_folder = "/" + std::string(40 * 1024, 'f');
  ASSERT_TRUE(list.write_scan_header(texts, long_folder, "*.*", 3));
  const std::string old = read_file(list.path());
  // Each header takes a little over 40 KiB, so one fits on the 64 KiB disk but two do not. The
  // failure expected here relies on the old list staying in place while the new one is written;
  // emptying it first would make room.
  EXPECT_FALSE(list.write_scan_header(texts, long_folder + "/more", "*.*", 4));
  EXPECT_EQ(read_file(list.path()), old);
  // Each row takes 105 bytes with its mark, separator and line end, so 400 rows need 42,000 bytes
  // beside the 40 KiB already there. Some of them would fit, yet the list must keep none.
  const std::vector<std::string> paths(400, "/" + std::string(100, 'p'));
  const std::vector<std::string> marks(400, "0");
  EXPECT_FALSE(list.append_rows(marks, paths));
  EXPECT_EQ(read_file(list.path()), old);
}

TEST(CopyList, WritesOnAReadOnlyFolderReportFailure) {
  if (!vr::test::is_root()) GTEST_SKIP() << "needs root to make a read-only bind mount";
  vr::test::TempDir work;
  const std::string view = work.mkdir("view");
  // Root passes ordinary permission checks, so the folder is made read-only by a mount instead.
  vr::test::ReadOnlyBind bind(work.path(), view);
  if (!bind.mounted()) GTEST_SKIP() << "cannot make a read-only bind mount here";
  const NumberTexts texts;
  CopyList list(view);
  EXPECT_FALSE(list.write_scan_header(texts, "/m", "*.*", 0));
  EXPECT_FALSE(list.append_file_count(1));
  EXPECT_FALSE(list.append_title(texts));
  EXPECT_FALSE(list.write_fallback_header(texts));
  EXPECT_FALSE(list.exists());
}

TEST(CopyList, ALinkAtItsNameIsReplacedAndItsTargetKept) {
  vr::test::TempDir dir;
  const std::string work = dir.mkdir("work");
  const std::string users = dir.write("user/notes.txt", "keep me");
  const NumberTexts texts;
  CopyList list(work);
  // Both ways of writing meet a fresh link. The second round first has to remove the regular file
  // left by the first, or symlink would fail because the name is taken.
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "header" : "append");
    ::unlink(list.path().c_str());
    ASSERT_EQ(::symlink(users.c_str(), list.path().c_str()), 0);
    EXPECT_TRUE(header ? list.write_scan_header(texts, "/m", "*.*", 0) : list.append_file_count(1));
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link still in place and report its
    // target as a regular file.
    ASSERT_EQ(::lstat(list.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  EXPECT_EQ(read_file(users), "keep me");
}
