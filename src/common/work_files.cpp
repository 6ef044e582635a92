#include "common/work_files.h"

#include <utility>

#include "common/paths.h"

namespace vr {

using paths::join;

// Passing one folder for both makes installed() false.
WorkFiles::WorkFiles(const std::string& dir) : WorkFiles(dir, dir) {}

WorkFiles::WorkFiles(std::string dir, std::string data)
    : work_dir(std::move(dir)),
      data_dir(std::move(data)),
      saved(join(work_dir, work_names::kSaved)),
      restored(join(work_dir, work_names::kRestored)),
      help(join(data_dir, work_names::kHelp)),
      language(join(work_dir, work_names::kLanguage)),
      pictures(join(data_dir, work_names::kPictures)),
      shipped_language(join(data_dir, work_names::kLanguage)),
      file_list(join(work_dir, work_names::kFileList)),
      backup(join(work_dir, work_names::kBackup)),
      leftover(join(work_dir, work_names::kLeftover)),
      copy_list(join(work_dir, work_names::kCopyList)),
      junk_report(join(work_dir, work_names::kJunkReport)),
      junk_index(join(restored, work_names::kJunkIndex)),
      cleanup_log(join(work_dir, work_names::kCleanupLog)),
      journal(join(work_dir, work_names::kJournal)) {}

// In the portable case both paths are equal, so listing both would name one folder twice.
std::vector<std::string> WorkFiles::language_folders() const {
  if (!installed()) return {language};
  return {language, shipped_language};
}

}  // namespace vr
