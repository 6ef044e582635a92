#pragma once
// The groups of equal files as the results view shows them: runs of rows with the same mark.

#include <cstddef>
#include <string>
#include <vector>

namespace vr::cleanup {

// Row indices of each group, in row order, for the first `rows` rows: a group starts where the
// mark differs from the row above. Rows without a mark (a single pair) form one group.
std::vector<std::vector<std::size_t>> row_groups(const std::vector<std::string>& marks, std::size_t rows);

}  // namespace vr::cleanup
