#pragma once
// The language files offered by the language chooser, the help texts of the language in use
// and the language Qt's own texts follow.

#include <optional>
#include <string>
#include <vector>

namespace vr::lang {

struct LanguageFileEntry {
  std::string name;  // first line of the file
  std::string path;  // language folder + "/" + file name
};

// The "*.lvr" files of the language folders sorted by file name (case-insensitive), each with
// its language name; a file whose name cannot be read lists an empty name. A file name found in
// more than one folder is listed once, from the first of them. A missing folder adds nothing.
std::vector<LanguageFileEntry> list_language_files(const std::vector<std::string>& folders);

// The help language folder for the stored `Language` value: "Russian", "English", "France"
// or "Deutsch" by the file name in lower case; none for any other name.
std::optional<std::string> help_folder_for(const std::string& language_value);

// help_dir + "/" + folder + "/" + topic.
std::string help_topic_path(const std::string& help_dir, const std::string& folder, const std::string& topic);

// The lines of a help text (code page 1251, or UTF-8 after a byte-order mark; CR LF or LF);
// none when it is not a readable regular file.
std::optional<std::vector<std::string>> read_help_text(const std::string& path);

// The language Qt's own texts use for the language table in use ("ru", "en", "fr", "de"): by its
// language name (a copy of the default file is Russian), else by the file name as for the help;
// empty when neither is known.
std::string qt_language_for(const std::string& language_path, const std::string& language_name);

}  // namespace vr::lang
