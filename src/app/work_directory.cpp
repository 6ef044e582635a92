#include "app/work_directory.h"

#include <fstream>

#include "common/lines.h"
#include "common/paths.h"

namespace vr::app {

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

std::optional<std::string> create_work_folders(const WorkFiles& files) {
  for (const std::string* folder : {&files.saved, &files.restored, &files.help, &files.language}) {
    if (!paths::make_directory(*folder)) return *folder;
  }
  return std::nullopt;
}

void prepare_work_files(const WorkFiles& files) {
  paths::remove_file(files.backup);
  if (!paths::exists(files.junk_report)) std::ofstream(files.junk_report, std::ios::binary);
}

bool copy_list_has_copy_lines(const WorkFiles& files) {
  const auto head = lines::read_first(files.copy_list, 9);
  return head && head->size() >= 9;
}

bool junk_store_has_entries(const WorkFiles& files) {
  return paths::exists(files.junk_index) && paths::count_files(files.restored) > 1;
}

StartupState startup_state(const WorkFiles& files) {
  StartupState s;
  s.search = paths::usable(files.file_list);
  s.reload = copy_list_has_copy_lines(files);
  s.open_saved = paths::has_file_with_suffix(files.saved, ".vrl");
  s.save = paths::exists(files.file_list);
  s.recovery = junk_store_has_entries(files);
  s.junk_report = paths::usable(files.junk_report);
  return s;
}

}  // namespace vr::app
