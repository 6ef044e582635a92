/*
 * Turns the leading records of a result state into a flat list of copies, in record order, and
 * marks the extra ones once the last file of each group is in.
 */
#include "overview/result_copies.h"

#include <algorithm>

namespace vr::overview {

std::vector<CopyFile> result_copies(const vr::results::ResultsState& state, std::size_t rows,
                                    const cleanup::CleanupChoice& choice) {
  rows = std::min(rows, state.rows.size());
  std::vector<CopyFile> copies;
  copies.reserve(rows);
  cleanup::FileGroup group;
  const auto close_group = [&] {
    std::vector<std::size_t> kept = cleanup::kept_files(group, choice);
    if (kept.empty() && !group.empty()) kept.push_back(0);
    for (std::size_t i = 0; i < group.size(); ++i) {
      // The group's files are the last group.size() entries of copies: with 5 copies and a group
      // of 2, i = 1 is entry 4. The search needs kept in ascending order.
      if (!std::binary_search(kept.begin(), kept.end(), i))
        copies[copies.size() - group.size() + i].extra = true;
    }
    group.clear();
  };
  for (std::size_t r = 0; r < rows; ++r) {
    const vr::results::Row& row = state.rows[r];
    // Close before this record is appended, or the offsets from the end of copies would shift.
    if (r > 0 && row.group != state.rows[r - 1].group) close_group();
    CopyFile c;
    c.path = row.path;
    c.group = static_cast<std::uint32_t>(row.group);
    c.row = static_cast<std::uint32_t>(r);
    if (row.seen) {
      c.bytes = row.seen->size;
      c.modified_ns = row.seen->modified_ns;
    } else {
      c.bytes = std::max<std::int64_t>(row.entry.size, 0);
      if (row.entry.modified) c.modified_ns = *row.entry.modified * 1'000'000'000;
    }
    copies.push_back(c);
    group.push_back(cleanup::GroupFile{r, row.path, c.bytes, c.modified_ns});
  }
  close_group();
  return copies;
}

}  // namespace vr::overview
