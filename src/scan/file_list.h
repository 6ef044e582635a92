#pragma once
// The file list "Report.vrl" of the work directory, its addition backup "File.dll" and the
// leftover "Report1.vrl". No operation keeps a file open. Writers return false on any failure
// and then leave the old file as it was; no file is opened through a symbolic link.

#include <cstddef>
#include <string>
#include <vector>

#include "common/packed_lines.h"

namespace vr::scan {

class FileList {
 public:
  // work_directory without a trailing '/'.
  explicit FileList(const std::string& work_directory);

  // The file list, the addition backup and the leftover, under the work directory.
  const std::string& path() const { return path_; }
  const std::string& backup_path() const { return backup_path_; }
  const std::string& leftover_path() const { return leftover_path_; }

  // Creates or replaces the file list with the paths, one line each, every line ended by CR LF,
  // through a temporary file and a rename. False (old file kept, or still missing) on failure.
  [[nodiscard]] bool write(const std::vector<std::string>& paths) const;
  [[nodiscard]] bool write(const PackedLines& paths) const;
  // Appends the paths, one line each, creating the file list when missing. False on failure,
  // the file then cut back to its old content.
  [[nodiscard]] bool append(const std::vector<std::string>& paths) const;
  [[nodiscard]] bool append(const PackedLines& paths) const;
  // Deletes the file list where it exists; true when none is left.
  bool remove() const;
  // Number of lines: a last line without CR LF counts, an empty file counts 1, a missing one 0.
  std::size_t count() const;
  // Every line in order (LF or CR LF ends a line); none when the file cannot be read.
  PackedLines read() const;
  // The file list exists and its entry size is above 0.
  bool usable() const;
  // The file list exists.
  bool present() const;

  // Copies the file list over the backup with vr::copy_file; false (backup untouched) when the
  // list cannot be read. Throws vr::CopyError when the backup cannot be created.
  bool make_backup() const;
  // Copies the backup over the file list; false (list untouched) when the backup cannot be read.
  // Throws vr::CopyError when the file list cannot be created.
  bool restore_backup() const;
  // Deletes the backup where it exists; true when none is left.
  bool delete_backup() const;
  // The backup exists.
  bool backup_present() const;
  // Deletes "Report1.vrl" where it exists; true when none is left.
  bool delete_leftover() const;

 private:
  std::string path_;
  std::string backup_path_;
  std::string leftover_path_;
};

}  // namespace vr::scan
