#pragma once
// The fixed names of the program's files and folders under its work directory.

#include <string>

namespace vr {

namespace work_names {
inline constexpr const char* kSaved = "Saved";
inline constexpr const char* kRestored = "Restored";
inline constexpr const char* kHelp = "Help";
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kPictures = "Pictures";
inline constexpr const char* kFileList = "Report.vrl";
inline constexpr const char* kBackup = "File.dll";
inline constexpr const char* kLeftover = "Report1.vrl";
inline constexpr const char* kCopyList = "Report.txt";
inline constexpr const char* kJunkReport = "Restored.txt";
inline constexpr const char* kJunkIndex = "Restored.dll";  // inside kRestored
}  // namespace work_names

// Full paths of those files and folders for one work directory.
struct WorkFiles {
  explicit WorkFiles(std::string work_dir);
  std::string work_dir;
  std::string saved, restored, help, language, pictures;  // folders
  std::string file_list, backup, leftover, copy_list, junk_report, junk_index;  // files
};

}  // namespace vr
