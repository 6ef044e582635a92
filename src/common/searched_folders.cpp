/*
 * Assigns a path to a position in the folder list through folder_of, which spans_folders compares
 * across a group and files_without_copy tests against 0, so the order of the folders matters.
 */
#include "common/searched_folders.h"

#include <algorithm>

#include "common/paths.h"

namespace vr {

std::optional<std::size_t> folder_of(std::string_view path, const std::vector<std::string>& folders) {
  std::optional<std::size_t> deepest;
  for (std::size_t k = 0; k < folders.size(); ++k) {
    if (!paths::lies_under(path, folders[k])) continue;
    // Folders holding the same path are nested, so the longer string is the deeper one; of equal
    // folders the first keeps its place.
    if (!deepest || folders[k].size() > folders[*deepest].size()) deepest = k;
  }
  return deepest;
}

bool spans_folders(const std::vector<std::string_view>& paths, const std::vector<std::string>& folders) {
  if (paths.empty()) return false;
  const auto first = folder_of(paths.front(), folders);
  // Two paths under no folder compare equal here and do not span.
  return std::any_of(paths.begin() + 1, paths.end(),
                     [&](std::string_view path) { return folder_of(path, folders) != first; });
}

std::vector<std::string> files_without_copy(const PackedLines& files,
                                            const std::unordered_set<std::string_view>& copies,
                                            const std::vector<std::string>& folders, bool only_first) {
  std::unordered_set<std::string_view> listed;
  std::vector<std::string> out;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string_view path = files[k];
    if (copies.count(path) != 0 || !listed.insert(path).second) continue;
    if (only_first && folder_of(path, folders) != std::optional<std::size_t>(0)) continue;
    out.emplace_back(path);
  }
  return out;
}

}  // namespace vr
