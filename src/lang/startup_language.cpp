#include "startup_language.h"

#include "common/paths.h"
#include "default_language.h"
#include "language_file.h"

namespace vr::lang {
namespace {

// The text before the last '/'; empty when there is none.
std::string before_last_slash(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The file's table when it loads and is complete.
std::optional<LanguageTable> load_complete(const std::string& path) {
  auto table = load_language_file(path);
  if (table && table->complete()) return table;
  return std::nullopt;
}

}  // namespace

StartupChoice choose_startup_language(const WorkFiles& files,
                                      const std::optional<std::string>& language_value,
                                      const std::function<bool(const std::string&)>& file_exists) {
  if (language_value) {
    const std::string& stored = *language_value;
    // "/work/Lang/a.lvr" gives "/work/Lang" and then "/work", which must equal one of the two
    // folders letter for letter.
    const std::string folder_above = before_last_slash(before_last_slash(stored));
    const bool at_home = folder_above == files.work_dir || folder_above == files.data_dir;
    if (at_home && file_exists(stored)) return {stored, false, std::nullopt};
  }
  const std::string fallback = default_language_path(files.work_dir);
  return {fallback, true, fallback};
}

StartupChoice choose_startup_language(const WorkFiles& files,
                                      const std::optional<std::string>& language_value) {
  return choose_startup_language(files, language_value, vr::paths::is_regular_file);
}

LanguageTable load_startup_table(const std::string& work_dir, const StartupChoice& choice) {
  const std::string fallback = default_language_path(work_dir);
  // The chooser lists only the files there are: a stored choice that stands still writes a missing
  // default file (a new copy of the program folder), so Russian stays on the list; an existing one,
  // perhaps edited, is left as it is.
  const bool write = choice.write_default_file || !vr::paths::exists(fallback);
  const bool written = write && write_default_language_file(work_dir);
  if (auto table = load_complete(choice.path)) return *table;
  if (choice.path != fallback) {
    if (auto table = load_complete(fallback)) return *table;
  }
  if (!written && write_default_language_file(work_dir)) {
    if (auto table = load_complete(fallback)) return *table;
  }
  return default_language_table();
}

}  // namespace vr::lang
