#pragma once
// The folders a list of files was made from (the first folder of a list and the folders added to
// it, or the folders of a command line) and what they tell of a group of copies: whether its files
// lie under two or more of them, and which files have no copy in the other folders.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/packed_lines.h"

namespace vr {

// The deepest of the folders that holds the path; none when none does.
std::optional<std::size_t> folder_of(std::string_view path, const std::vector<std::string>& folders);

// The paths lie under two or more of the folders, each path counted under its deepest (a path
// under none of them counts as a folder of its own).
bool spans_folders(const std::vector<std::string_view>& paths, const std::vector<std::string>& folders);

// The files of the list whose path is not among the copies, in list order, each once. only_first:
// just those under the first folder (as its deepest), which with the copies under two or more
// folders as `copies` are the files of the first folder without a copy in the others.
std::vector<std::string> files_without_copy(const PackedLines& files,
                                            const std::unordered_set<std::string_view>& copies,
                                            const std::vector<std::string>& folders, bool only_first);

}  // namespace vr
