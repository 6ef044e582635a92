#pragma once
// Which language file start-up loads, and loading it so that every text up to T::JunkDeletedCount exists.
// The registry stays with the caller: it passes the stored `Language` value in and writes
// back the value the choice names.

#include <functional>
#include <optional>
#include <string>

#include "common/work_files.h"
#include "language_table.h"

namespace vr::lang {

struct StartupChoice {
  // The language file to load.
  std::string path;
  // Write the default language file before loading (it replaces any edits made to it).
  bool write_default_file = false;
  // The value to store as `Language`; none when the stored value stands.
  std::optional<std::string> language_value;

  bool operator==(const StartupChoice&) const = default;
};

// The start-up choice for the work files and the stored `Language` value (none when the value
// or its key is missing): the stored file when it lies in a subfolder directly below the work
// directory or the data folder (its folder's folder equals one of them exactly) and
// file_exists says it exists; otherwise the default file of the work directory, rewritten, and
// `Language` set to its path.
StartupChoice choose_startup_language(const WorkFiles& files,
                                      const std::optional<std::string>& language_value,
                                      const std::function<bool(const std::string&)>& file_exists);

// The same, asking the file system whether the stored file is a regular file.
StartupChoice choose_startup_language(const WorkFiles& files,
                                      const std::optional<std::string>& language_value);

// Carries out the choice: writes the default file when asked or when it is missing, then loads
// the chosen file.
// A file that is unreadable or yields fewer than 324 entries falls back to the default file,
// rewriting it when it is missing or incomplete too; when even that cannot be written, the
// built-in default table is used. The result is always complete.
LanguageTable load_startup_table(const std::string& work_dir, const StartupChoice& choice);

}  // namespace vr::lang
