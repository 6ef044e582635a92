/*
 * Turns a file's path and stat data into what an information window shows: a picture or browser
 * layout, texts for size, date and time, and a capped read of its bytes. The layout follows from
 * the lower-cased type alone, looked up in two fixed lists, and choose_display opens no file. The
 * texts come from stat data, either taken here from a path or handed in by the caller, with the
 * date spelled out in the words of the given language table. Nothing is kept between calls.
 */
#include "actions/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "common/date_text.h"
#include "common/paths.h"
#include "common/safe_path.h"
#include "common/size_text.h"
#include "common/text.h"

namespace vr::actions {
namespace {

// Entries must be lower case, as file_type returns them. The count must match too: a spare slot
// would be an empty view and would match a path that ends in a dot.
constexpr std::array<std::string_view, 70> kPictureTypes = {
    "acm",   "ani", "arj", "asf", "avi", "ax",  "bak",  "bat",  "bin", "bpl",  "cab", "cat", "cfg", "chm",
    "class", "cmd", "com", "cpl", "css", "cur", "dat",  "data", "db",  "divx", "diz", "dll", "doc", "dot",
    "exe",   "vrl", "gid", "gif", "hlp", "htm", "html", "inf",  "ini", "java", "key", "log", "mov", "mp3",
    "mpeg",  "mpg", "ms",  "nls", "obj", "ocx", "old",  "pas",  "pcx", "pdf",  "pic", "pif", "pkg", "rar",
    "res",   "sav", "scr", "sys", "tmp", "txt", "url",  "vxd",  "wav", "wmf",  "wri", "x32", "xls", "zip"};

// Types the browser shows when show file content is on.
constexpr std::array<std::string_view, 6> kContentTypes = {"vrl", "gif", "htm", "html", "txt", "url"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Two digits as a number; -1 when they are not digits.
int two_digits(std::string_view text) {
  if (text.size() < 2 || !digit(text[0]) || !digit(text[1])) return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// The texts for 2000 to 2009 must follow each other from Year2000, since the year is added to that
// id. Other years get a century: "98" becomes 1998 and "24" becomes 2024, each followed by the
// year word.
std::string year_words(std::string_view yy, const vr::Texts& texts) {
  const int year = two_digits(yy);
  if (year >= 0 && year <= 9) return texts.text(static_cast<int>(T::Year2000) + year);
  const std::string century = year >= 70 ? "19" : "20";
  return century + std::string(yy) + " " + texts.text(T::YearWord);
}

}  // namespace

const std::array<std::string_view, 70>& picture_types() { return kPictureTypes; }

// Without a dot the whole path, lower-cased, is the type, so "/a/README" gives "/a/readme", which
// is in neither list.
std::string file_type(std::string_view path) {
  const auto dot = path.rfind('.');
  return text::to_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string type_picture(const std::string& pictures_folder, std::string_view type) {
  return paths::join(pictures_folder, text::to_upper(type) + ".jpg");
}

InfoDisplay choose_display(const std::string& path, bool show_content, const std::string& pictures_folder) {
  const std::string type = file_type(path);
  if (type == "bmp" || type == "ico") return {InfoLayout::Picture, path};
  if (type == "jpg")
    return show_content ? InfoDisplay{InfoLayout::Browser, {}} : InfoDisplay{InfoLayout::Picture, path};
  // Must come before the picture list, which also holds these types: "gif" opens the browser with
  // content on and shows GIF.jpg with it off.
  if (show_content && listed(kContentTypes, type)) return {InfoLayout::Browser, {}};
  if (listed(kPictureTypes, type)) return {InfoLayout::Picture, type_picture(pictures_folder, type)};
  return {InfoLayout::Picture, paths::join(pictures_folder, "About.jpg")};
}

// Reads day, month and year at offsets 0, 3 and 6, so "05.03.98" gives day 5, month 3, year 98.
// Shorter text gives an empty result, and a month outside 1 to 12 leaves its word empty.
std::string date_words(std::string_view date_time, const vr::Texts& texts) {
  if (text::length(date_time) < 8) return {};
  const std::string eight = text::left(date_time, 8);
  const std::string_view dd = std::string_view(eight).substr(0, 2);
  const std::string number = dd[0] == '0' ? std::string(dd.substr(1)) : std::string(dd);
  // The day as the language writes it: "5" or, in German, "5.".
  std::string day = texts.text(T::DayOfMonth);
  if (const auto mark = day.find("%1"); mark != std::string::npos) {
    day.replace(mark, 2, number);
  } else {
    day = number;
  }
  const int month = two_digits(std::string_view(eight).substr(3, 2));
  const std::string month_words =
      month >= 1 && month <= 12 ? texts.text(static_cast<int>(T::January) - 1 + month) : std::string();
  return day + " " + month_words + " " + year_words(std::string_view(eight).substr(6, 2), texts);
}

// stat follows links, so a link shows its target's size and date; a failed stat gives the
// placeholder texts.
InfoTexts info_texts(const std::string& path, const vr::Texts& texts) {
  struct stat st {};
  return info_texts(::stat(path.c_str(), &st) == 0 ? std::optional(st) : std::nullopt, texts);
}

InfoTexts info_texts(const std::optional<struct stat>& st, const vr::Texts& texts) {
  if (!st) return {std::string(kNoSize), std::string(kNoDate), std::string(kNoTime)};
  const std::int64_t size = S_ISREG(st->st_mode) ? static_cast<std::int64_t>(st->st_size) : 0;
  InfoTexts shown;
  shown.size =
      size_text(size, {texts.text(T::Kilobytes), texts.text(T::Megabytes), texts.text(T::Gigabytes)});
  // Local-time seconds are even exactly when UTC seconds are (zone offsets are whole minutes).
  const std::string date_time = date_time_text(static_cast<std::int64_t>(st->st_mtime) & ~std::int64_t{1});
  shown.date = date_words(date_time, texts);
  shown.time = text::mid(date_time, 8);
  return shown;
}

// Centres a caption counted at 13 units a character: width 800 and 10 characters give 400 - 65 =
// 335. A caption wider than the window gives a negative result.
int title_left(int window_width, std::size_t caption_length) {
  return static_cast<int>(std::lround(window_width / 2.0) -
                          std::lround(13.0 * static_cast<double>(caption_length) / 2.0));
}

int caption_width(std::size_t caption_length) { return static_cast<int>(9 * caption_length); }

std::optional<CappedRead> read_capped(const std::string& path, std::size_t cap) {
  // Reached without following a link, opened without blocking and checked to be a regular file,
  // so a FIFO cannot hang the window and a folder swapped for a link shows nothing outside.
  const auto opened = open_reached(path);
  if (!opened || !opened.value().readable) return std::nullopt;
  const int fd = opened.value().file.get();
  const struct stat& st = opened.value().st;
  CappedRead read;
  // One byte more than the size, within the cap: a 100-byte file gets 101, a 5000-byte file under
  // a cap of 4096 gets 4096. A negative size is raised to 0 before the unsigned cast.
  read.bytes.resize(std::min<std::size_t>(cap, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1));
  std::size_t filled = 0;
  while (filled < read.bytes.size()) {
    const ssize_t n = ::read(fd, read.bytes.data() + filled, read.bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both stop here, and the bytes read so far are kept.
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  read.bytes.resize(filled);
  // A file of exactly cap bytes is not cut; the size is the one recorded at opening.
  read.cut = filled == cap && static_cast<std::size_t>(st.st_size) > cap;
  return read;
}

}  // namespace vr::actions
