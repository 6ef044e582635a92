#include "app/work_directory.h"

#include <sys/stat.h>

#include <vector>

#include "cleanup/cleanup_undo.h"
#include "common/fd_io.h"
#include "common/journal.h"
#include "common/paths.h"
#include "common/temporary_files.h"
#include "junk/junk_store.h"
#include "results/saved_lists.h"
#include "search/copy_list.h"

namespace vr::app {

namespace {

// The folder and its missing parents, each made readable by the user alone.
bool make_private_folders(const std::string& path) {
  if (path.empty() || paths::is_directory(path)) return true;
  if (!make_private_folders(paths::parent(path))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || paths::is_directory(path);
}

}  // namespace

WorkFiles locate_work_files(const std::string& executable_folder, const std::string& user_data_folder) {
  const std::string data_dir =
      paths::join(paths::join(paths::parent(executable_folder), "share"), "vantorel");
  if (paths::file_name(executable_folder) != "bin" || !paths::is_directory(data_dir)) {
    return WorkFiles(executable_folder);
  }
  return WorkFiles(paths::join(user_data_folder, "Vantorel"), data_dir);
}

bool make_work_directory(const WorkFiles& files) {
  return !files.installed() || make_private_folders(files.work_dir);
}

std::optional<std::string> create_work_folders(const WorkFiles& files) {
  std::vector<const std::string*> folders = {&files.saved, &files.restored, &files.help, &files.language};
  if (files.installed()) {
    if (!make_work_directory(files)) return files.work_dir;
    folders = {&files.saved, &files.restored, &files.language};
  }
  for (const std::string* folder : folders) {
    if (!paths::make_directory(*folder)) return *folder;
    // The saved lists and the junk store are written there: a link would send them elsewhere.
    const bool written_to = folder == &files.saved || folder == &files.restored;
    if (written_to && !paths::is_real_folder(*folder)) return *folder;
  }
  return std::nullopt;
}

void prepare_work_files(const WorkFiles& files) {
  paths::remove_file(files.backup);
  // What an instance killed in the middle of an act left beside a user's files, then the
  // temporary files of one killed while it wrote its own.
  settle_journal(files.journal);
  for (const std::string* folder : {&files.work_dir, &files.saved, &files.restored}) {
    remove_leftover_temporaries(*folder);
  }
  // Appending nothing creates the report where missing and replaces a link there by a file.
  (void)append_file(files.junk_report, "");
}

WorkState probe(const WorkFiles& files, std::function<bool()> rows_shown) {
  return WorkState([&files, rows_shown = std::move(rows_shown)](Fact fact) {
    switch (fact) {
      case Fact::FileList:
        return paths::exists(files.file_list);
      case Fact::UsableList:
        return paths::usable(files.file_list);
      case Fact::CopyList:
        return search::CopyList(files.work_dir).exists();
      case Fact::CopyLines:
        return search::CopyList(files.work_dir).has_copy_lines();
      case Fact::SavedLists:
        return results::SavedLists(files).has_lists();
      case Fact::SavedFiles:
        return results::SavedLists(files).holds_files();
      case Fact::StoreEntries:
        return junk::JunkStore(files.work_dir).has_entries();
      case Fact::StoreCopies:
        return junk::JunkStore(files.work_dir).has_copies();
      case Fact::StoreIndex:
        return junk::JunkStore(files.work_dir).index_usable();
      case Fact::JunkReport:
        return paths::usable(files.junk_report);
      case Fact::Backup:
        return paths::exists(files.backup);
      case Fact::Undoable:
        return cleanup::last_cleanup(files.cleanup_log).has_value();
      case Fact::Rows:
        return rows_shown && rows_shown();
    }
    return false;
  });
}

}  // namespace vr::app
