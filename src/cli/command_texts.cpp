/*
 * Chooses the table for the command line's messages by falling back step by step. If English is
 * asked for, the first complete English language file wins; otherwise, or if there is none, the
 * startup choice is tried, and last the built-in table. An incomplete file is passed over at each
 * step.
 */
#include "cli/command_texts.h"

#include <string_view>

#include "lang/default_language.h"
#include "lang/language_file.h"
#include "lang/language_files.h"
#include "lang/startup_language.h"

namespace vr::cli {
namespace {

std::optional<lang::LanguageTable> complete_table(const std::string& path) {
  auto table = lang::load_language_file(path);
  if (table && table->complete()) return table;
  return std::nullopt;
}

}  // namespace

bool locale_asks_for_english(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    // The first variable that is set decides, even against English: LC_ALL=de_DE with LANG=en_US
    // gives false.
    if (!value || !*value) continue;
    const std::string_view name = value;
    // Cuts territory, encoding and modifier: "en_US.UTF-8" becomes "en" and "C.UTF-8" becomes "C".
    const auto base = name.substr(0, name.find_first_of("_.@"));
    return base == "C" || base == "POSIX" || base == "en";
  }
  return false;
}

lang::LanguageTable command_line_texts(const WorkFiles& files,
                                       const std::optional<std::string>& language_value, bool english) {
  if (english) {
    for (const lang::LanguageFileEntry& entry : lang::list_language_files(files.language_folders())) {
      auto table = complete_table(entry.path);
      if (table && lang::qt_language_for(*table) == "en") return *table;
    }
  }
  const lang::StartupChoice choice = lang::choose_startup_language(files, language_value);
  if (!choice.write_default_file) {
    if (auto table = complete_table(choice.path)) return *table;
  }
  return lang::default_language_table();
}

}  // namespace vr::cli
