/*
 * Builds a folder path from the top down by recursing, and removes one empty folder without
 * following links.
 */
#include "settings/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/paths.h"

namespace vr::settings {

bool make_folders(const std::string& folder) {
  if (folder.empty() || paths::is_directory(folder)) return true;
  // Parents come first: with only "/a" present, "/a/b/c" makes "/a/b", then "/a/b/c".
  if (!make_folders(paths::parent(folder))) return false;
  return paths::make_directory(folder);
}

bool remove_empty_folder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // rmdir() itself refuses a folder that holds anything.
  return ::rmdir(folder.c_str()) == 0;
}

}  // namespace vr::settings
