#pragma once
// The fixed names of the program's files and folders under its work directory, and the folder
// its shipped data (help texts, pictures, language files) is read from.

#include <string>
#include <vector>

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
inline constexpr const char* kCleanupLog = "Cleanup.txt";  // every act of the removal of extra copies
inline constexpr const char* kJunkIndex = "Restored.dll";  // inside kRestored
inline constexpr const char* kJournal = "Journal.txt";     // what acts beside a user's files may leave
}  // namespace work_names

// Full paths of those files and folders for one work directory.
struct WorkFiles {
  // Portable: the shipped data lies in the work directory itself.
  explicit WorkFiles(const std::string& work_dir);
  // Installed: Help, Pictures and the shipped language files lie in data_dir.
  WorkFiles(std::string work_dir, std::string data_dir);
  bool installed() const { return data_dir != work_dir; }
  // The language folder of the work directory, then the shipped one when that is elsewhere.
  std::vector<std::string> language_folders() const;

  std::string work_dir;
  std::string data_dir;
  std::string saved, restored, help, language, pictures, shipped_language;                   // folders
  std::string file_list, backup, leftover, copy_list, junk_report, junk_index, cleanup_log,  // files
      journal;
};

}  // namespace vr
