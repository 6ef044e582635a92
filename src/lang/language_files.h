#pragma once
// The language files offered by the language chooser, the help texts of the language in use
// and the language Qt's own texts follow.

#include <optional>
#include <string>
#include <vector>

#include "lang/language_table.h"

namespace vr::lang {

struct LanguageFileEntry {
  std::string name;  // first line of the file
  std::string path;  // language folder + "/" + file name
};

// The "*.lvr" files of the language folders sorted by file name (case-insensitive), each with
// its language name; a file whose name cannot be read lists an empty name. A file name found in
// more than one folder is listed once, from the first of them. A missing folder adds nothing.
std::vector<LanguageFileEntry> list_language_files(const std::vector<std::string>& folders);

// The help language folder for the stored `Language` value, as the file says: the default file
// (its name compared in lower case) has the Russian help; another file names its folder in its own
// entry T::HelpFolder. None for a file that names none (a copy of the default file under another
// name), cannot be read, or names no single folder ("/", ".", "..").
std::optional<std::string> help_folder_for(const std::string& language_value);

// help_dir + "/" + folder + "/" + topic.
std::string help_topic_path(const std::string& help_dir, const std::string& folder, const std::string& topic);

// The lines of a help text (code page 1251, or UTF-8 after a byte-order mark; CR LF or LF);
// none when it is not a readable regular file.
std::optional<std::vector<std::string>> read_help_text(const std::string& path);

// The language Qt's own texts use for the language table in use ("ru", "en", "fr", "de"): its own
// entry T::QtLanguage; for a table without one named as the default file is (the default file, a
// copy of it), Russian. Empty otherwise or when the entry is not a language code.
std::string qt_language_for(const LanguageTable& table);

}  // namespace vr::lang
