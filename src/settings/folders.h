#pragma once
// Folder helpers of the settings: creating the registry's and the copy folder's paths, and
// clearing away an old copy folder.

#include <string>

namespace vr::settings {

// Creates the folder and its missing parents; true when it is a folder afterwards ("" counts as
// the current folder and is left alone).
bool make_folders(const std::string& folder);
// Removes the folder when it is an empty folder given by an absolute path; a folder that holds
// anything, a link or a relative path is left alone. True when it was removed.
bool remove_empty_folder(const std::string& folder);

}  // namespace vr::settings
