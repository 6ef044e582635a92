#pragma once
// A stable sort of many values in short jobs on the search's workers, so the calling thread keeps
// yielding and a stop lands between the jobs.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "search/search_context.h"

namespace vr::search {

// Values a sort job takes.
inline constexpr std::size_t kSortRun = std::size_t{1} << 15;

// Sorts the values stably: runs sorted by the workers, then merged two by two, while this thread
// yields. False when a stop was requested (the values are then in no useful order).
template <typename Value, typename Less>
bool sort_in_jobs(std::vector<Value>& values, Less less, SearchContext& context) {
  const std::size_t n = values.size();
  if (n <= kSortRun) {
    std::stable_sort(values.begin(), values.end(), less);
    return !context.stop_requested();
  }
  Workers& workers = context.workers(static_cast<unsigned>((n + kSortRun - 1) / kSortRun));
  const auto at = [&](std::size_t k) { return values.begin() + static_cast<std::ptrdiff_t>(std::min(n, k)); };
  for (std::size_t from = 0; from < n; from += kSortRun) {
    workers.submit([&, from] {
      if (!workers.cancelled()) std::stable_sort(at(from), at(from + kSortRun), less);
    });
  }
  if (!context.run_jobs({})) return false;
  for (std::size_t width = kSortRun; width < n; width *= 2) {
    for (std::size_t from = 0; from + width < n; from += 2 * width) {
      workers.submit([&, from, width] {
        if (!workers.cancelled()) std::inplace_merge(at(from), at(from + width), at(from + 2 * width), less);
      });
    }
    if (!context.run_jobs({})) return false;
  }
  return true;
}

}  // namespace vr::search
