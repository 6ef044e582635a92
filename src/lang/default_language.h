#pragma once
// The default (Russian) language file, which the program writes itself.

#include <cstddef>
#include <string>
#include <string_view>

#include "language_table.h"

namespace vr::lang {

inline constexpr std::string_view kDefaultLanguageFile = "VR51_Rus.lvr";
inline constexpr std::string_view kLanguageFolder = "Language";
// Lines of the default file: name, empty lines, section lines and entries.
inline constexpr std::size_t kDefaultLanguageLines = 383;

// The language folder of the work directory: work_dir + "/Language".
std::string language_folder(const std::string& work_dir);
// The default language file of the work directory: work_dir + "/Language/VR51_Rus.lvr".
std::string default_language_path(const std::string& work_dir);

// The complete default file: its 383 lines in code page 1251, each ended by CR LF.
std::string default_language_file_bytes();

// The default file's table, built from its bytes without touching the disk.
LanguageTable default_language_table();

// Creates the language folder when missing and writes the default file, replacing an
// existing one whole (through a temporary file and a rename, so a failed write leaves the
// old file). False when the folder or the file cannot be written.
bool write_default_language_file(const std::string& work_dir);

}  // namespace vr::lang
