#pragma once
// Row order stage of the duplicate search: the confirmed pairs become rows, one per path in the
// order of its first appearance among the pairs, and every row gets a group mark "0" or "1" that
// changes where the boundary check sees a new group begin.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/file_table.h"
#include "search/mirror_pairs.h"
#include "search/search_context.h"

namespace vr::search {

// Group marks go to at most this many rows; a row of the size of the row above beyond it ends the
// rows (text #210).
inline constexpr std::size_t kMaxMarkedRows = 32736;

// The row paths: the paths of the keys in key order, only absolute paths longer than 1 character.
std::vector<std::string> row_paths(const FileTable& table, std::vector<RowKey> keys);

// What the boundary check needs of a row's file: its entry size and modification time.
struct RowFacts {
  std::int64_t size = -1;
  std::optional<std::int64_t> time;
  static RowFacts of(const std::string& path);
};

// Whether the row continues the group of the row above it. Equal sizes continue it when the
// modification times are equal, or when the first 50 bytes are (small "ico", "lnk", "ddp", "url",
// "pif", "cur" files of up to 3072 bytes: all bytes, whatever the times). `content_differs` leaves
// the last word to the caller (a row below the first row of a group stays in it).
enum class Boundary { same_group, new_group, content_differs };
Boundary boundary_check(const std::string& above, const RowFacts& above_facts, const std::string& row,
                        const RowFacts& row_facts);

struct GroupMarks {
  std::vector<std::string> rows;   // the rows that received a mark
  std::vector<std::string> marks;  // "0" or "1", parallel to rows
  bool limit_hit = false;          // rows were dropped at kMaxMarkedRows (text #210)
};

// Marks the rows: row 0 "0", then the boundary check row by row. Shows text #209 and moves the gauge
// and the file bar; polls the stop request (check context.stopped()).
GroupMarks mark_groups(std::vector<std::string> rows, SearchContext& context);

}  // namespace vr::search
