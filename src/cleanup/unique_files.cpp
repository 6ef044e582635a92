/*
 * Gathers the paths that already have a copy from runs of result rows with the same group value,
 * then lists the remaining files that are still regular files.
 */
#include "cleanup/unique_files.h"

#include <string_view>
#include <unordered_set>

#include "common/searched_folders.h"

namespace vr::cleanup {

std::vector<ListedFile> unique_files(const results::ResultsState& state, const PackedLines& listed,
                                     const std::vector<std::string>& folders, bool first_only) {
  const bool across = first_only && folders.size() >= 2;
  // The set holds views into the paths of state.rows, so the rows must stay unchanged until
  // files_without_copy has returned.
  std::unordered_set<std::string_view> copies;
  std::vector<std::string_view> group;
  const auto take_group = [&] {
    if (!across || spans_folders(group, folders)) copies.insert(group.begin(), group.end());
    group.clear();
  };
  for (std::size_t k = 0; k < state.rows.size(); ++k) {
    if (k > 0 && state.rows[k].group != state.rows[k - 1].group) take_group();
    group.emplace_back(state.rows[k].path);
  }
  take_group();
  std::vector<ListedFile> out;
  for (const std::string& path : files_without_copy(listed, copies, folders, across)) {
    ListedFile file = listed_file(path);
    if (file.size) out.push_back(std::move(file));
  }
  return out;
}

}  // namespace vr::cleanup
