// What the file information window shows: the type choice, the date in words, the value labels,
// the label layout and the capped read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <map>

#include "actions/file_info.h"
#include "lang/default_language.h"
#include "temp_dir.h"

namespace vr::actions {
namespace {

// Used directly by the tests, and as the fallback for entries that their own text classes don't
// replace.
const lang::LanguageTable russian = lang::default_language_table();

// The default texts with the ten year texts of 2000-2009 worded differently.
class OwnYearTexts : public vr::Texts {
 public:
  std::string text(int n) const override {
    // Each year text carries its entry number, so a wrong lookup shows in the result: the year
    // 2004 must give entry 152.
    if (n >= 148 && n <= 157) return "год " + std::to_string(n);
    return russian.text(n);
  }
};

TEST(DateWords, DayMonthAndYearFromTheTable) {
  // Two-digit years split between 69 and 70: "70" becomes 1970 and "69" becomes 2069. Leading
  // zeros of the day are dropped, so "05" gives 5.
  const std::pair<const char*, const char*> cases[] = {
      {"05.03.04 10:00:00", "5 марта 2004 года"},
      {"17.11.98 23:59:58", "17 ноября 1998 года"},
      {"01.01.70", "1 января 1970 года"},
      {"31.12.69", "31 декабря 2069 года"},
      {"10.10.10", "10 октября 2010 года"},
      {"20.02.00", "20 февраля 2000 года"},
      {"09.13.99", "9  1999 года"},      // no month 13: an empty month
      {"09-06-99", "9 июня 1999 года"},  // the separators are not examined
  };
  for (const auto& [stamp, expected] : cases) EXPECT_EQ(date_words(stamp, russian), expected) << stamp;
  // One character short of a full date, which gives empty text and not a partial date.
  EXPECT_EQ(date_words("05.03.0", russian), "");
}

// German writes the day with a period: "20. Dezember 2026".
TEST(DateWords, TheDayIsWrittenAsTheLanguageWritesIt) {
  class German : public vr::Texts {
   public:
    std::string text(int n) const override {
      if (n == static_cast<int>(T::DayOfMonth)) return "%1.";
      // Month m has entry 134 + m: March is 137 and December 146. Entry 147 is the word after the
      // year; it is empty here, but the blank before it stays, hence the trailing blank in the
      // expected texts.
      if (n == 137) return "März";
      if (n == 146) return "Dezember";
      if (n == 147) return "";
      return russian.text(n);
    }
  };
  EXPECT_EQ(date_words("20.12.26", German()), "20. Dezember 2026 ");
  EXPECT_EQ(date_words("05.03.26", German()), "5. März 2026 ");
}

TEST(DateWords, TheYears2000To2009ComeFromTheirOwnEntries) {
  const OwnYearTexts own;
  for (int yy = 0; yy <= 9; ++yy) {
    const std::string stamp = "05.03.0" + std::to_string(yy);
    EXPECT_EQ(date_words(stamp, own), "5 марта год " + std::to_string(148 + yy)) << stamp;
  }
  // The first year past the separate entries goes back to the number and the common year word.
  EXPECT_EQ(date_words("05.03.10", own), "5 марта 2010 года");
}

TEST(FileType, IsTheTextAfterTheLastDotOfThePath) {
  EXPECT_EQ(file_type("/photos/IMG.JPG"), "jpg");
  // The last dot is searched in the whole path, so a dot in a folder name yields a "type" with a
  // slash. No picture has that name, and ChooseDisplay below expects About.jpg for this path.
  EXPECT_EQ(file_type("/home/u/my.dir/readme"), "dir/readme");
  EXPECT_EQ(file_type("/home/u/readme"), "/home/u/readme");
  EXPECT_EQ(file_type("/a/archive.tar.GZ"), "gz");
}

TEST(ChooseDisplay, PicksTheLayoutAndThePicture) {
  const std::string pics = "/work/Pictures";
  struct Case {
    const char* path;
    bool show_content;
    InfoLayout layout;
    std::string picture;
  };
  // The cases pair types with the content flag. A jpg goes to the browser when content is on,
  // while ico keeps showing itself; exe and class keep their type picture even then. Types without
  // a picture, such as jpeg and tif, fall back to About.jpg, and the browser layout has an empty
  // picture path.
  const Case cases[] = {
      {"/p/IMG.JPG", false, InfoLayout::Picture, "/p/IMG.JPG"},
      {"/p/IMG.JPG", true, InfoLayout::Browser, ""},
      {"/p/icon.ico", true, InfoLayout::Picture, "/p/icon.ico"},
      {"/p/draw.BMP", false, InfoLayout::Picture, "/p/draw.BMP"},
      {"/p/notes.txt", false, InfoLayout::Picture, pics + "/TXT.jpg"},
      {"/p/notes.txt", true, InfoLayout::Browser, ""},
      {"/p/page.html", true, InfoLayout::Browser, ""},
      {"/p/anim.gif", false, InfoLayout::Picture, pics + "/GIF.jpg"},
      {"/p/list.vrl", false, InfoLayout::Picture, pics + "/VRL.jpg"},
      {"/p/App.Class", true, InfoLayout::Picture, pics + "/CLASS.jpg"},
      {"/p/setup.exe", true, InfoLayout::Picture, pics + "/EXE.jpg"},
      {"/p/photo.jpeg", false, InfoLayout::Picture, pics + "/About.jpg"},
      {"/p/scan.tif", true, InfoLayout::Picture, pics + "/About.jpg"},
      {"/home/u/my.dir/readme", true, InfoLayout::Picture, pics + "/About.jpg"},
      {"/home/u/readme", false, InfoLayout::Picture, pics + "/About.jpg"},
  };
  for (const Case& c : cases) {
    const InfoDisplay shown = choose_display(c.path, c.show_content, pics);
    EXPECT_EQ(shown.layout, c.layout) << c.path << " content " << c.show_content;
    EXPECT_EQ(shown.picture, c.picture) << c.path << " content " << c.show_content;
  }
}

TEST(PictureTypes, SeventyDistinctLowerCaseTypes) {
  const auto& types = picture_types();
  std::map<std::string_view, int> seen;
  for (std::string_view type : types) {
    ++seen[type];
    // A type must come back unchanged, which fails for capitals and for a dot inside: "tar.gz"
    // would return as "gz".
    EXPECT_EQ(file_type(std::string("x.") + std::string(type)), type);
  }
  EXPECT_EQ(seen.size(), 70u);
}

TEST(InfoTexts, SizeDateAndTimeOfAFile) {
  test::TempDir dir;
  // 1536 bytes are 1.5 times 1024 and show two decimals with a comma; 512 stays below one kilobyte
  // and appears as a bare number.
  const std::string kilo = dir.write("kilo.bin", std::string(1536, 'k'));
  const std::string small = dir.write("small.txt", std::string(512, 's'));
  // 5 March 2004 10:20:31 UTC (the tests run with TZ=UTC): the seconds go down to even.
  const std::time_t stamp = 1078482031;
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(::utime(kilo.c_str(), &times), 0);

  const InfoTexts k = info_texts(kilo, russian);
  EXPECT_EQ(k.size, "1,50 Кб");
  EXPECT_EQ(k.date, "5 марта 2004 года");
  EXPECT_EQ(k.time, " 10:20:30");
  EXPECT_EQ(info_texts(small, russian).size, "512");

  // A missing file still fills the three fields with dashes. The leading blanks are part of the
  // text, and the time has one more than the others, as it has before a real time.
  const InfoTexts gone = info_texts(dir / "gone.txt", russian);
  EXPECT_EQ(gone.size, "         --------");
  EXPECT_EQ(gone.date, "         --------");
  EXPECT_EQ(gone.time, "          --------");
}

TEST(LabelLayout, ByCaptionLength) {
  // Half the width less half the text at 13 pixels a character: 656 / 2 - 14 * 6.5 = 237.
  EXPECT_EQ(title_left(656, 14), 328 - 91);  // "Свойства файла"
  EXPECT_EQ(title_left(656, 1), 328 - 7);    // 6.5 rounds to 7
  // Captions count 9 pixels a character: 15 * 9 = 135.
  EXPECT_EQ(caption_width(15), 135);         // "Время создания:"
  EXPECT_EQ(caption_width(0), 0);
}

TEST(ReadCapped, ReadsAtMostTheCapAndNeverAFifo) {
  test::TempDir dir;
  const std::string file = dir.write("big.txt", std::string(1000, 'b'));
  const auto whole = read_capped(file, 4096);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->bytes.size(), 1000u);
  EXPECT_FALSE(whole->cut);
  const auto part = read_capped(file, 100);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->bytes, std::string(100, 'b'));
  EXPECT_TRUE(part->cut);
  // The boundary case: a file exactly as long as the cap is complete, so it must not be marked as
  // cut.
  const auto exact = read_capped(file, 1000);
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->cut);

  // Opening a pipe for reading normally waits for a writer. There is none here, so a plain open
  // would hang the test.
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(read_capped(fifo, 100));
  EXPECT_FALSE(read_capped(dir / "missing", 100));
  EXPECT_FALSE(read_capped(dir.path(), 100));

  // Never through a link: the window shows nothing of a file outside the tree.
  dir.write("out/f.txt", "outside");
  // The target is relative to the link's own folder, so swapped/f.txt does lead to the existing
  // file. The refusal is due to the link and not to a missing file.
  ASSERT_EQ(::symlink("out", (dir / "swapped").c_str()), 0);
  EXPECT_FALSE(read_capped(dir / "swapped/f.txt", 100));
  // A path with ".." is refused although it names the same file that the next line reads.
  EXPECT_FALSE(read_capped(dir / "out/../out/f.txt", 100));
  EXPECT_TRUE(read_capped(dir / "out/f.txt", 100));
}

}  // namespace
}  // namespace vr::actions
