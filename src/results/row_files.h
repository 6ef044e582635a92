#pragma once
// Acting on the file of a result row. Contract for every act (delete, trash, link, clone, copy,
// show):
// 1. open_row_file() reaches the row's path without following any link (common/safe_path.h) and
//    opens its file; it refuses a link anywhere on the way, a path with "..", and a file that is
//    not the one the search or the reload saw (device, inode, size, modification and change time).
// 2. An act that takes a file away or replaces it works on a pair (open_pair): the row's file and
//    a kept file of the same group that is another file. Both are locked (advisory locks taken in
//    one fixed order, so two programs never take both copies of a set), and under the locks both
//    names must still hold the files opened, unchanged; rows that come from a file (a reloaded or
//    saved list) must also hold the same bytes, compared through the two descriptors. So no act
//    leaves a group without one unchanged copy.
// 3. The act itself is relative to the opened file's folder descriptor (common/file_acts.h,
//    common/trash_can.h), never through the path again.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/fd_io.h"
#include "common/journal.h"
#include "common/progress.h"
#include "common/result.h"
#include "common/safe_path.h"
#include "common/trash_can.h"
#include "results/results.h"

namespace vr::results {

enum class RowFault {
  bad_path,         // not a plain absolute path ("..", ".", relative)
  link,             // a symbolic link on the way or at the file (at: the link)
  gone,             // nothing at the path any more
  not_a_file,       // a folder, FIFO, socket or device stands at the path
  changed,          // another file, or the same file changed, since it was seen
  kept_changed,     // the pair's kept file is gone, another file or changed since it was seen
  not_equal,        // a row from a file whose bytes are not those of its kept file (or cannot be read)
  last_copy,        // no other row of the group still holds an unchanged copy
  write_protected,  // read-only by its mode or attributes, or not writable for the user
  other_device,     // a hard link to a file on another file system
  no_sharing,       // a clone where the file system shares no blocks
  no_trash,         // no trash takes the file
  stopped,          // the wait for a lock was stopped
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
// With held, the row's folders are reached through those held (common/safe_path.h).
RowResult<OpenedFile> open_row_file(const ResultsState& state, std::size_t row, HeldFolders* held = nullptr);

// The row's path still reaches the file that was seen, unchanged (nothing opened but folders).
bool row_unchanged(const ResultsState& state, std::size_t row);

// A row of row's group, other than row and those in leaving, whose file is another file than
// row's (another device or inode) and is still unchanged; none when row's file is the last copy.
std::optional<std::size_t> kept_copy(const ResultsState& state, std::size_t row,
                                     std::span<const std::size_t> leaving = {});

// Advisory locks (flock) on two opened files, taken in one fixed order (device, then inode) so
// that two programs locking the same pair never wait on each other; released when it goes.
class PairLock {
 public:
  // Waits for both locks, yielding to progress; none when a stop came first or a file cannot be
  // locked.
  static std::optional<PairLock> take(const OpenedFile& a, const OpenedFile& b, Progress& progress);
  PairLock(PairLock&& other) noexcept;
  PairLock& operator=(PairLock&& other) noexcept;
  PairLock(const PairLock&) = delete;
  ~PairLock();

 private:
  PairLock(int first, int second) : first_(first), second_(second) {}
  void release();
  int first_ = -1, second_ = -1;
};

// A lock on the work folder for a run of acts (a cleanup, a delete), so two programs on one
// work folder run them one after the other; released when it goes.
class WorkFolderLock {
 public:
  // Waits for it, yielding to progress; none when a stop came first or it cannot be taken.
  static std::optional<WorkFolderLock> take(const std::string& work_folder, Progress& progress);

 private:
  explicit WorkFolderLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

// Whether the two opened files hold the same bytes: read through their descriptors from the start,
// with a yield between blocks; false when they differ or a read fails, none when a stop came.
std::optional<bool> same_bytes(int a, int b, Progress& progress);

// A row's file and a kept file of its group, opened, locked and checked for an act that takes the
// row's file away or replaces it. The lock lives as long as the pair.
struct ActPair {
  OpenedFile copy;
  OpenedFile kept;
  std::optional<PairLock> lock;
};

// Opens both rows' files (each still the file seen) and checks, in order: they are two files;
// the copy may be written (write_protected otherwise); both can be read; under both locks each
// name still holds its opened file unchanged; for rows from a file, their bytes are equal.
RowResult<ActPair> open_pair(const ResultsState& state, std::size_t copy_row, std::size_t kept_row,
                             Progress& progress, HeldFolders* held = nullptr);

// Deletes the row's file for good after the checks of open_pair with a kept copy of its group. A
// file that is already gone (nothing at its path) counts as deleted.
RowResult<Done> delete_row_file(const ResultsState& state, std::size_t row, Journal* journal = nullptr);

// What a row's file moved to the trash left for an undo: where it went, its size and the file kept.
struct RowTrashed {
  Trashed trashed;
  std::int64_t size = 0;
  std::string kept;
};

// Moves the row's file to the trash after the same checks. True: in the trash (or already gone);
// no_trash: no trash takes it and it stays. Where it moved, moved tells where.
RowResult<Done> trash_row_file(const ResultsState& state, std::size_t row, TrashCan& trash,
                               Journal* journal = nullptr, RowTrashed* moved = nullptr);

// Identities for rows that were loaded from a list: what each path reaches now (none where it
// reaches no regular file without a link).
std::vector<std::optional<FileIdentity>> identities_now(const std::vector<std::string>& paths);

}  // namespace vr::results
