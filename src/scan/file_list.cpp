/*
 * Derives three paths once from the work directory and keeps no other state, so each call acts on
 * the files as they are on disk at that moment, and separate objects for one directory share the
 * same list. Undoing an addition depends on order: make_backup before append, then restore_backup,
 * then delete_backup.
 */
#include "scan/file_list.h"

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/work_files.h"

namespace vr::scan {

FileList::FileList(const std::string& work_directory)
    : path_(paths::join(work_directory, work_names::kFileList)),
      backup_path_(paths::join(work_directory, work_names::kBackup)),
      leftover_path_(paths::join(work_directory, work_names::kLeftover)) {}

bool FileList::write(const std::vector<std::string>& paths) const { return lines::write(path_, paths); }

bool FileList::write(const PackedLines& paths) const { return lines::write(path_, paths); }

bool FileList::append(const std::vector<std::string>& paths) const { return lines::append(path_, paths); }

bool FileList::append(const PackedLines& paths) const { return lines::append(path_, paths); }

bool FileList::remove() const { return paths::remove_file(path_); }

std::size_t FileList::count() const { return lines::count(path_); }

PackedLines FileList::read() const {
  // A failed read becomes an empty PackedLines, so the result alone does not tell an unreadable
  // list from one without lines.
  return lines::read_packed(path_, [] { return true; }).value_or(PackedLines{});
}

bool FileList::usable() const { return paths::usable(path_); }

bool FileList::present() const { return paths::exists(path_); }

bool FileList::make_backup() const { return copy_file(path_, backup_path_); }

bool FileList::restore_backup() const { return copy_file(backup_path_, path_); }

bool FileList::delete_backup() const { return paths::remove_file(backup_path_); }

bool FileList::backup_present() const { return paths::exists(backup_path_); }

bool FileList::delete_leftover() const { return paths::remove_file(leftover_path_); }

}  // namespace vr::scan
