#include "app/work_directory.h"

#include "common/fd_io.h"
#include "common/paths.h"

namespace vr::app {

std::optional<std::string> create_work_folders(const WorkFiles& files) {
  for (const std::string* folder : {&files.saved, &files.restored, &files.help, &files.language}) {
    if (!paths::make_directory(*folder)) return *folder;
  }
  return std::nullopt;
}

void prepare_work_files(const WorkFiles& files) {
  paths::remove_file(files.backup);
  // Appending nothing creates the report where missing and replaces a link there by a file.
  (void)append_file(files.junk_report, "");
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
