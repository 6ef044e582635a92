/*
 * Builds the default language table once, on first use, and shares it by reference; also stamps
 * files with whole-second times for access and modification alike.
 */
#include "search_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "lang/default_language.h"

namespace vr::search::test {

const vr::Texts& russian_texts() {
  static const vr::lang::LanguageTable table = vr::lang::default_language_table();
  return table;
}

void set_file_time(const std::string& path, std::int64_t seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace vr::search::test
