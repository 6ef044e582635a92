#include "common/work_files.h"

#include "common/lines.h"
#include "common/paths.h"

namespace vr {

using paths::join;

WorkFiles::WorkFiles(std::string dir)
    : work_dir(std::move(dir)),
      saved(join(work_dir, "Saved")),
      restored(join(work_dir, "Restored")),
      help(join(work_dir, "Help")),
      language(join(work_dir, "Language")),
      pictures(join(work_dir, "Pictures")),
      file_list(join(work_dir, "Report.vrl")),
      backup(join(work_dir, "File.dll")),
      leftover(join(work_dir, "Report1.vrl")),
      copy_list(join(work_dir, "Report.txt")),
      junk_report(join(work_dir, "Restored.txt")),
      junk_index(join(restored, "Restored.dll")) {}

bool copy_list_has_copy_lines(const WorkFiles& files) {
  const auto head = lines::read_first(files.copy_list, 9);
  return head && head->size() >= 9;
}

bool junk_store_has_entries(const WorkFiles& files) {
  return paths::exists(files.junk_index) && paths::count_files(files.restored) > 1;
}

}  // namespace vr
