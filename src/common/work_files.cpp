#include "common/work_files.h"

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

}  // namespace vr
