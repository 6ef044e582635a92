#pragma once
// The files of the file list that have no copy, as the search left the results: every listed file
// that is in no group, or, with several searched folders, the files of the first folder without a
// copy in the others ("what on this card is not in the backup yet"). Standard C++ only.

#include <string>
#include <vector>

#include "cleanup/export_list.h"
#include "common/packed_lines.h"
#include "results/results.h"

namespace vr::cleanup {

// The regular files of the list (each once, in list order) that no record of the results names;
// first_only (with two folders or more): those under the first folder that no group spanning the
// folders names. A path that is no regular file now is left out.
std::vector<ListedFile> unique_files(const results::ResultsState& state, const PackedLines& listed,
                                     const std::vector<std::string>& folders, bool first_only);

}  // namespace vr::cleanup
