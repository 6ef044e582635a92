#pragma once
// The language of the command line's messages. English when the locale asks for it: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty is "C", "POSIX" or begins with "en";
// otherwise the language chosen in the window (the stored `Language` file). Nothing is written:
// where the window would first write its default file, the built-in Russian table is used.

#include <optional>
#include <string>

#include "common/work_files.h"
#include "lang/language_table.h"

namespace vr::cli {

// Whether the locale variables ask for English messages (null or empty: not set).
bool locale_asks_for_english(const char* lc_all, const char* lc_messages, const char* lang);

// The texts for the work files and the stored `Language` value (none when it is missing).
lang::LanguageTable command_line_texts(const WorkFiles& files,
                                       const std::optional<std::string>& language_value, bool english);

}  // namespace vr::cli
