#pragma once
// Which groups of the results the view shows, and in what order: the groups sorted by a column of
// their first row, by their copies or by the space they waste, or in the order the search gave
// them; a filter by path, mask, size or folder; and, for a list made from several folders, only
// the groups with files under two of them. Only the view's order changes: every file the program
// writes keeps the search's (listed_rows). Standard C++ only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"
#include "results/results.h"

namespace vr::results {

enum class GroupOrder { Search, Column, Copies, Waste };

struct GroupSort {
  GroupOrder by = GroupOrder::Search;
  int column = 0;  // GroupOrder::Column: the column of kColumns
  bool descending = false;
  bool operator==(const GroupSort&) const = default;
};

// An order of the header menu besides the columns: its caption, and whether it starts with the
// greatest (the most copies, the most waste first).
struct GroupOrderInfo {
  GroupOrder value;
  T caption;
  bool descending_first;
};
inline constexpr auto kGroupOrders = std::to_array<GroupOrderInfo>({
    {GroupOrder::Search, T::SortSearchOrder, false},
    {GroupOrder::Copies, T::SortByCopies, true},
    {GroupOrder::Waste, T::SortByWaste, true},
});

// The sort after the user asks for `by` (the column for GroupOrder::Column): the same sort again
// is reversed, another starts in its first direction (a column ascending); the search's order has
// no direction.
GroupSort next_sort(const GroupSort& now, GroupOrder by, int column = 0);

// A filter text as it compares with a path, without regard to case as the search's masks: with a
// "*" or "?" a mask of the whole path ("*" any characters, "/" too; "?" one character), else a
// part of the path. An empty text matches every path.
class PathPattern {
 public:
  explicit PathPattern(std::string_view text);
  bool matches(std::string_view path) const;
  bool empty() const { return pattern_.empty(); }

 private:
  std::u32string pattern_;
  bool mask_ = false;
};

// A smallest size as typed: bytes, or a number (with "," or "." before its decimals) and a unit
// K, M, G or T (powers of 1024, Latin or Cyrillic letters, any case, a "b" after it allowed); an
// empty text is 0. None for a text it does not understand.
std::optional<std::int64_t> size_from_text(std::string_view text);

struct GroupFilter {
  std::string text;           // PathPattern; empty: any path
  std::int64_t min_size = 0;  // the smallest size of a file; 0: any size
  std::string folder;         // a file under this folder; empty: any
  bool active() const { return !text.empty() || min_size > 0 || !folder.empty(); }
  bool operator==(const GroupFilter&) const = default;
};

// What the view shows, group by group.
struct Arrangement {
  GroupSort sort;
  GroupFilter filter;
  // The folders the list was made from, when the view shows only the copies across them (two or
  // more; fewer hide nothing).
  std::vector<std::string> across;
};

struct Arranged {
  std::size_t groups = 0;         // every group of the records
  std::size_t shown = 0;          // the groups the view shows
  std::size_t in_one_folder = 0;  // hidden because all their files lie under one searched folder
};

// Puts the records in the view's order: the groups that pass (a file matches the filter, and
// they span the folders) in the sort's order, then the others, marked hidden; ties keep the order
// the search gave. The marks alternate again by group in the new order, from the first record's.
Arranged arrange(ResultsState& state, const Arrangement& arrangement);

// The groups that begin among records [begin, end).
std::size_t groups_among(const std::vector<Row>& rows, std::size_t begin, std::size_t end);

// The statistics line's addition while groups are hidden: T::ShownGroups with the groups shown
// and all of them, and T::HiddenInOneFolder with those hidden for lying under one folder; empty
// while every group is shown.
std::string arranged_text(const Arranged& arranged, bool filtering, const vr::Texts& texts);

}  // namespace vr::results
