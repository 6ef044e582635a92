#pragma once
// Removing the folders that a folder cleanup emptied. Standard C++ only.

#include <string>
#include <vector>

namespace vr::overview {

// Removes the folder and every folder in it that is empty, the deepest first, each from its
// parent's descriptor (the path reached without links, common/safe_path.h), never through a
// link and never on another file system than the folder's. A folder that still holds anything
// (a file the cleanup left, a link) stays, and so do the folders above it. Returns the paths
// removed, the deepest first.
std::vector<std::string> remove_emptied_folders(const std::string& folder);

}  // namespace vr::overview
