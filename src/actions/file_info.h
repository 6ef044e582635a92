#pragma once
// Logic of the file information window: the type of a path and what the window shows for it,
// the size, date and time texts, the date in words, the label layout, and a capped read.

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace vr::actions {

// The 70 types that have a type picture.
const std::array<std::string_view, 70>& picture_types();

// Text after the last "." of the path, lower case; the whole path when it has no dot.
std::string file_type(std::string_view path);

enum class InfoLayout { Picture, Browser };

// What the window shows for a path: the layout, and in picture mode the file for the picture box.
struct InfoDisplay {
  InfoLayout layout = InfoLayout::Picture;
  std::string picture;  // picture mode only
  bool operator==(const InfoDisplay&) const = default;
};

// bmp and ico show themselves; jpg shows itself in the picture box, or in the browser with
// show_content; vrl, gif, htm, html, txt, url go to the browser with show_content, else their
// type picture; the other listed types their type picture; any other type About.jpg.
InfoDisplay choose_display(const std::string& path, bool show_content, const std::string& pictures_folder);

// The pictures folder, "/", the type upper case, ".jpg".
std::string type_picture(const std::string& pictures_folder, std::string_view type);

// The date in words from dd.mm.yy: "5 марта 2004 года"; empty when fewer than eight characters.
std::string date_words(std::string_view date_time, const vr::Texts& texts);

// The value labels of the window.
struct InfoTexts {
  std::string size, date, time;
};
inline constexpr std::string_view kNoSize = "         --------";
inline constexpr std::string_view kNoDate = "         --------";
inline constexpr std::string_view kNoTime = "          --------";
// Size text of the file's length, the date in words and " hh:mm:ss"; hyphens for a missing file.
InfoTexts info_texts(const std::string& path, const vr::Texts& texts);
// The same from the file's status; none for a missing file.
InfoTexts info_texts(const std::optional<struct stat>& st, const vr::Texts& texts);

// Label layout by caption length: the title's left edge as if each character were 13 pixels
// wide, and a caption's width at 9 pixels per character.
int title_left(int window_width, std::size_t caption_length);
int caption_width(std::size_t caption_length);

// At most cap bytes of a regular file, reached without links (common/safe_path.h); none when it
// is no regular file, cannot be opened, or a link or ".." stands on its way.
struct CappedRead {
  std::string bytes;
  bool cut = false;  // the file holds more than was read
};
std::optional<CappedRead> read_capped(const std::string& path, std::size_t cap);

}  // namespace vr::actions
