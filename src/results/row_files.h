#pragma once
// Acting on the file of a result row. Contract for every act (delete, copy, move, link, show):
// 1. open_row_file() reaches the row's path without following any link (common/safe_path.h) and
//    opens its file; it refuses a link anywhere on the way, a path with "..", and a file that is
//    not the one the search or the reload saw (device, inode, size, modification time).
// 2. An act that takes a file away also needs kept_copy(): another row of the same group whose
//    file is another file, still unchanged, so no act leaves a group without one unchanged copy.
//    Rows that leave in the same act are named in `leaving`.
// 3. The act itself is relative to the opened file's folder descriptor (common/file_acts.h),
//    never through the path again.
// delete_row_file() is the whole delete of one row's file in that order.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/result.h"
#include "common/safe_path.h"
#include "results/results.h"

namespace vr::results {

enum class RowFault {
  bad_path,         // not a plain absolute path ("..", ".", relative)
  link,             // a symbolic link on the way or at the file (at: the link)
  gone,             // nothing at the path any more
  not_a_file,       // a folder, FIFO, socket or device stands at the path
  changed,          // another file, or the same file changed, since it was seen
  last_copy,        // no other row of the group still holds an unchanged copy
  write_protected,  // read-only by its mode or attributes, or not writable for the user
  failed,           // the system refused (error: errno)
};

struct RowError {
  RowFault fault = RowFault::failed;
  std::string at;  // the path the fault is about: the link, or the row's path
  int error = 0;
};

template <typename T>
using RowResult = Result<T, RowError>;

// The rows [first, end) of the group that holds row: the run of equal marks around it; all rows
// when the state has no marks (a single pair), the rows past the marks for a row without one.
struct RowRange {
  std::size_t first = 0;
  std::size_t end = 0;
};
RowRange group_of(const ResultsState& state, std::size_t row);

// The row's file opened, while it is still the file that was seen.
RowResult<OpenedFile> open_row_file(const ResultsState& state, std::size_t row);

// The row's path still reaches the file that was seen, unchanged (nothing opened but folders).
bool row_unchanged(const ResultsState& state, std::size_t row);

// A row of row's group, other than row and those in leaving, whose file is another file than
// row's (another device or inode) and is still unchanged; none when row's file is the last copy.
std::optional<std::size_t> kept_copy(const ResultsState& state, std::size_t row,
                                     std::span<const std::size_t> leaving = {});

// Deletes the row's file: open_row_file, the read-only refusal, kept_copy, then the unlink
// relative to the folder. A file that is already gone (nothing at its path) counts as deleted.
RowResult<Done> delete_row_file(const ResultsState& state, std::size_t row);

// Identities for rows that were loaded from a list: what each path reaches now (none where it
// reaches no regular file without a link).
std::vector<std::optional<FileIdentity>> identities_now(const std::vector<std::string>& paths);

}  // namespace vr::results
