#pragma once
// Row order stage of the duplicate search: the confirmed pairs become rows, one per path in the
// order of its first appearance among the pairs, and every row gets a group mark "0" or "1" that
// changes where a row's file is not a copy of the row above (the engine knows the sets of equal
// files, so no file is read for the marks).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/file_table.h"
#include "search/mirror_pairs.h"
#include "search/search_context.h"

namespace vr::search {

// Group marks go to at most this many rows (unless SearchOptions::every_row); the rows end there
// (T::RowLimit), as the window's view, which shows no more.
inline constexpr std::size_t kMaxMarkedRows = 32736;

struct Row {
  std::string_view path;  // a line of the file list
  std::int64_t size = 0;  // entry size
  std::uint32_t set = 0;  // rows of one set hold equal bytes
  FileIdentity identity;  // what the search saw of the file
};

// The rows: the paths of the keys in key order, only absolute paths longer than 1 character; a
// path that names the file of an earlier row (a hard link of it) follows that file's rows. Sorts
// on the workers while yielding; empty after a stop (check context.stopped()).
std::vector<Row> row_paths(const FileTable& table, std::vector<RowKey> keys, SearchContext& context);

struct GroupMarks {
  std::vector<std::string> rows;         // the rows that received a mark
  std::vector<std::string> marks;        // "0" or "1", parallel to rows
  std::vector<FileIdentity> identities;  // parallel to rows
  bool limit_hit = false;                // rows were dropped at kMaxMarkedRows (T::RowsCut)
  std::size_t rows_found = 0;            // the rows before any was dropped
  std::size_t window_rows = 0;           // the rows the window's limit keeps, also with every_row
};

// Marks the rows: row 0 "0", then the other mark wherever the set changes. Shows T::PreparingCopies and
// moves the gauge and the file bar; polls the stop request (check context.stopped()).
GroupMarks mark_groups(std::vector<Row> rows, SearchContext& context);

}  // namespace vr::search
