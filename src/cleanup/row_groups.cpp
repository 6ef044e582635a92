#include "cleanup/row_groups.h"

namespace vr::cleanup {

std::vector<std::vector<std::size_t>> row_groups(const std::vector<std::string>& marks, std::size_t rows) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t row = 0; row < rows; ++row) {
    const bool starts = row == 0 || (row < marks.size() && marks[row] != marks[row - 1]);
    if (starts) groups.emplace_back();
    groups.back().push_back(row);
  }
  return groups;
}

}  // namespace vr::cleanup
