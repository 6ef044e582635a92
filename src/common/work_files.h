#pragma once
// The program's files and folders under its work directory, by their fixed names.

#include <string>

namespace vr {

struct WorkFiles {
  explicit WorkFiles(std::string work_dir);
  std::string work_dir;
  std::string saved, restored, help, language, pictures;  // folders
  std::string file_list, backup, leftover, copy_list, junk_report, junk_index;  // files
};

}  // namespace vr

namespace vr {

// The copy list holds copy lines: it has at least nine lines.
bool copy_list_has_copy_lines(const WorkFiles& files);
// The junk store holds entries: its index exists and its folder holds more than one file.
bool junk_store_has_entries(const WorkFiles& files);

}  // namespace vr
