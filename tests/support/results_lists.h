#pragma once
// Results records built from the parallel lists a test names: paths, their marks and what was
// seen of their files.

#include <optional>
#include <string>
#include <vector>

#include "common/safe_path.h"
#include "results/results.h"

namespace vr::test {

// The records of the paths with the marks, a mark list shorter than the paths recording that
// many marks, and what was seen of each file where `seen` has an entry. The view shows none.
inline vr::results::ResultsState results_of(std::vector<std::string> paths,
                                            const std::vector<std::string>& marks,
                                            const std::vector<std::optional<FileIdentity>>& seen = {}) {
  vr::results::ResultsState state;
  state.rows = vr::results::make_rows(std::move(paths), marks);
  state.marked = marks.size();
  for (std::size_t k = 0; k < state.rows.size() && k < seen.size(); ++k) state.rows[k].seen = seen[k];
  return state;
}

// "0101" -> {"0","1","0","1"}
inline std::vector<std::string> marks_of(const std::string& chars) {
  std::vector<std::string> marks;
  for (char c : chars) marks.emplace_back(1, c);
  return marks;
}

// {"0","1"} -> "01"
inline std::string chars_of(const std::vector<std::string>& marks) {
  std::string out;
  for (const auto& m : marks) out += m;
  return out;
}

}  // namespace vr::test
