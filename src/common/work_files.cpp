#include "common/work_files.h"

#include "common/lines.h"
#include "common/paths.h"

namespace vr {

using paths::join;

WorkFiles::WorkFiles(std::string dir)
    : work_dir(std::move(dir)),
      saved(join(work_dir, work_names::kSaved)),
      restored(join(work_dir, work_names::kRestored)),
      help(join(work_dir, work_names::kHelp)),
      language(join(work_dir, work_names::kLanguage)),
      pictures(join(work_dir, work_names::kPictures)),
      file_list(join(work_dir, work_names::kFileList)),
      backup(join(work_dir, work_names::kBackup)),
      leftover(join(work_dir, work_names::kLeftover)),
      copy_list(join(work_dir, work_names::kCopyList)),
      junk_report(join(work_dir, work_names::kJunkReport)),
      junk_index(join(restored, work_names::kJunkIndex)) {}

bool has_copy_lines(const std::string& copy_list) {
  const auto head = lines::read_first(copy_list, 9);
  return head && head->size() >= 9;
}

bool store_has_entries(const std::string& store_folder, const std::string& index) {
  return paths::exists(index) && paths::count_files(store_folder) > 1;
}

}  // namespace vr
