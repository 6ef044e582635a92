/*
 * Finds the language files for the chooser, the help folder and topic lines for a stored language
 * file, and the language code for Qt's own texts. The default file is recognised by its name and
 * takes its values from the built-in Russian texts; other files have to supply their own. Values
 * taken from a table are checked before they serve as a folder name or a language code. Failures
 * come back as no value or an empty string, which callers must expect.
 */
#include "language_files.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "common/paths.h"
#include "common/text.h"
#include "lang/default_language.h"
#include "lang/own_texts.h"
#include "language_file.h"

namespace vr::lang {
namespace {

// A folder name of the help folder: one name, never a way out of it.
bool is_folder_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A language code as Qt's translation files are named after it ("de", "pt_BR").
bool is_language_code(const std::string& code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  });
}

bool has_language_suffix(const std::string& name) {
  constexpr std::string_view kSuffix = ".lvr";
  // The name must be longer than the suffix: "A.LVR" passes, while a file called just ".lvr" does
  // not.
  return name.size() > kSuffix.size() &&
         vr::text::equal_ci(std::string_view(name).substr(name.size() - kSuffix.size()), kSuffix);
}

std::vector<std::string> language_file_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Copied at once, because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (has_language_suffix(name) && vr::paths::is_regular_file(vr::paths::join(folder, name))) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  // readdir returns names in no particular order.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return vr::text::compare_ci(a, b) < 0; });
  return names;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A final line end adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the
    // empty line between them. Without a final line end, start passes the end of the text and the
    // loop stops.
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<LanguageFileEntry> list_language_files(const std::vector<std::string>& folders) {
  std::vector<std::pair<std::string, std::string>> files;  // name, folder
  for (const std::string& folder : folders) {
    for (std::string& name : language_file_names(folder)) {
      // Names are compared exactly here, so "A.lvr" and "a.lvr" are both listed. The order of the
      // folders decides which copy of a repeated name is kept.
      const bool listed =
          std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.first == name; });
      if (!listed) files.emplace_back(std::move(name), folder);
    }
  }
  // Stable, so names that differ just in case keep the order in which they were collected.
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return vr::text::compare_ci(a.first, b.first) < 0; });
  std::vector<LanguageFileEntry> entries;
  for (const auto& [name, folder] : files) {
    const std::string path = vr::paths::join(folder, name);
    entries.push_back({read_language_name(path).value_or(std::string()), path});
  }
  return entries;
}

std::optional<std::string> help_folder_for(const std::string& language_value) {
  const std::string file_name = vr::paths::file_name(language_value);
  // The default file is not opened here, so its help is found even when the file is missing or
  // damaged.
  if (vr::text::to_lower(file_name) == vr::text::to_lower(std::string(kDefaultLanguageFile)))
    return own_russian_text(static_cast<int>(T::HelpFolder));
  const auto table = load_language_file(language_value);
  // gives_own has to be asked first: text() falls back to the Russian wording, and a file without
  // this entry would get the Russian help folder.
  if (!table || !table->gives_own(T::HelpFolder)) return std::nullopt;
  std::string folder = table->text(T::HelpFolder);
  if (!is_folder_name(folder)) return std::nullopt;
  return folder;
}

std::string help_topic_path(const std::string& help_dir, const std::string& folder,
                            const std::string& topic) {
  return vr::paths::join(vr::paths::join(help_dir, folder), topic);
}

std::optional<std::vector<std::string>> read_help_text(const std::string& path) {
  // Checked before opening, since opening a FIFO could block.
  if (!vr::paths::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return split_lines(decode_language_bytes(std::move(bytes)));
}

std::string qt_language_for(const LanguageTable& table) {
  // Built at the first call and kept, so the default table is not parsed again each time.
  static const std::string default_name = default_language_table().name();
  std::string code;
  // As for the help folder, text() alone would report Russian for a table that lacks the entry.
  if (table.gives_own(T::QtLanguage)) {
    code = table.text(T::QtLanguage);
  } else if (vr::text::to_lower(table.name()) == vr::text::to_lower(default_name)) {
    code = own_russian_text(static_cast<int>(T::QtLanguage));
  }
  // For example "pt_BR" passes, while "de-AT" contains a hyphen and gives an empty result.
  return is_language_code(code) ? code : std::string();
}

}  // namespace vr::lang
