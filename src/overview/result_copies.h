#pragma once
// The copies of the results as the overview takes them: each file of a group with its size, time
// and record, and whether the keep rule of the removal of extra copies would take it away.

#include <cstddef>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "overview/folder_tree.h"
#include "results/results.h"

namespace vr::overview {

// The copies of the records [0, rows), group by group (a run of records of one group number), each
// marked extra unless the rule keeps it; a group that the rule leaves as it is (no file under the
// keep folder) keeps its first file. The paths are views of the records' paths.
std::vector<CopyFile> result_copies(const vr::results::ResultsState& state, std::size_t rows,
                                    const cleanup::CleanupChoice& choice);

}  // namespace vr::overview
