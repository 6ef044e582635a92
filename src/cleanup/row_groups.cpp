/*
 * Splits rows into runs of equal neighbouring marks, and uses those runs to find which rows and
 * marks remain once some rows go.
 */
#include "cleanup/row_groups.h"

#include <algorithm>

namespace vr::cleanup {

std::vector<std::vector<std::size_t>> row_groups(const std::vector<std::string>& marks, std::size_t rows) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t row = 0; row < rows; ++row) {
    // Row 0 opens a group, so back() has one to use; rows past the end of marks join the last
    // group.
    const bool starts = row == 0 || (row < marks.size() && marks[row] != marks[row - 1]);
    if (starts) groups.emplace_back();
    groups.back().push_back(row);
  }
  return groups;
}

RowsLeft rows_left_after(const std::vector<std::string>& marks, std::size_t rows,
                         const std::vector<std::size_t>& leaving) {
  std::vector<std::size_t> sorted = leaving;
  std::sort(sorted.begin(), sorted.end());
  const auto leaves = [&](std::size_t row) { return std::binary_search(sorted.begin(), sorted.end(), row); };
  RowsLeft left;
  bool one = !marks.empty() && marks.front() == "1";
  for (const auto& group : row_groups(marks, rows)) {
    std::vector<std::size_t> staying;
    for (std::size_t row : group) {
      if (!leaves(row)) staying.push_back(row);
    }
    if (staying.size() < 2) continue;
    for (std::size_t row : staying) {
      left.rows.push_back(row);
      if (!marks.empty()) left.marks.emplace_back(one ? "1" : "0");
    }
    // Flips only after a group that stays: marks 1 1 0 0 1 1 without row 2 become 1 1 0 0.
    one = !one;
  }
  return left;
}

}  // namespace vr::cleanup
