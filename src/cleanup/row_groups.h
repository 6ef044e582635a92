#pragma once
// The groups of equal files as the results view shows them: runs of rows with the same mark.

#include <cstddef>
#include <string>
#include <vector>

namespace vr::cleanup {

// Row indices of each group, in row order, for the first `rows` rows: a group starts where the
// mark differs from the row above. Rows without a mark (a single pair) form one group.
std::vector<std::vector<std::size_t>> row_groups(const std::vector<std::string>& marks, std::size_t rows);

// The rows that stay when the rows `leaving` go, as remove row leaves them: a group left with
// one row goes whole, and the staying groups' marks alternate again from the first group's mark.
struct RowsLeft {
  std::vector<std::size_t> rows;   // ascending
  std::vector<std::string> marks;  // one per staying row; empty where the rows had none
};
RowsLeft rows_left_after(const std::vector<std::string>& marks, std::size_t rows,
                         const std::vector<std::size_t>& leaving);

}  // namespace vr::cleanup
