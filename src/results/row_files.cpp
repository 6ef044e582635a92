/*
 * Guards acts that remove a result row's file by proving first that another unchanged copy of it
 * stays. A delete or trash looks for a kept copy in the row's group, opens and locks both files as
 * a pair, checks them again under the locks and only then passes the opened copy to the act.
 * Faults from paths, acts and the trash are turned into row faults on the way out. The checks rest
 * on the identity recorded in each row, so a row without one is refused. The locks must last until
 * the act is over, which is why the pair stays in scope around it.
 */
#include "results/row_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "common/file_acts.h"

namespace vr::results {
namespace {

// Only the failed case carries an errno; it leaves the switch by break and shares the final
// return.
RowError row_error(const PathError& error) {
  switch (error.fault) {
    case PathFault::bad_path:
      return {RowFault::bad_path, error.at, 0};
    case PathFault::link:
      return {RowFault::link, error.at, 0};
    case PathFault::missing:
      return {RowFault::gone, error.at, 0};
    case PathFault::not_a_file:
      return {RowFault::not_a_file, error.at, 0};
    case PathFault::changed:
      return {RowFault::changed, error.at, 0};
    case PathFault::failed:
      break;
  }
  return {RowFault::failed, error.at, error.error};
}

// Returns a reference, so a row out of range gets a static empty optional that outlives the call.
const std::optional<FileIdentity>& seen_identity(const ResultsState& state, std::size_t row) {
  static const std::optional<FileIdentity> none;
  return row < state.rows.size() ? state.rows[row].seen : none;
}

}  // namespace

// Groups are runs of neighbours, not all rows with one mark: with marks 0 0 1 1 0, row 2 gives {2,
// 4} and row 4 gives {4, 5}, apart from the first zeros.
RowRange group_of(const ResultsState& state, std::size_t row) {
  const std::size_t marks = state.mark_count();
  const std::size_t rows = state.rows.size();
  if (marks == 0) return {0, rows};
  // With 5 marks and 7 rows, row 6 gives {5, 7}. The max keeps end from falling below first when
  // there are fewer rows than marks, so the range is then empty.
  if (row >= marks) return {marks, std::max(rows, marks)};  // rows without a mark
  const auto mark_of = [&state](std::size_t k) { return state.rows[k].mark; };
  std::size_t first = row;
  while (first > 0 && mark_of(first - 1) == mark_of(row)) --first;
  std::size_t end = row + 1;
  while (end < marks && mark_of(end) == mark_of(row)) ++end;
  return {first, end};
}

RowResult<OpenedFile> open_row_file(const ResultsState& state, std::size_t row, HeldFolders* held) {
  if (row >= state.rows.size()) return RowError{RowFault::gone, {}, 0};
  const std::string& path = state.rows[row].path;
  auto opened = held ? held->open_reached(path) : open_reached(path);
  if (!opened) return row_error(opened.error());
  const auto& seen = seen_identity(state, row);
  // A file can be opened and still be the wrong one, so its identity decides. A row that never got
  // an identity counts as changed, as nothing proves what it held.
  if (!seen || opened.value().identity() != *seen) return RowError{RowFault::changed, path, 0};
  return std::move(opened.value());
}

bool row_unchanged(const ResultsState& state, std::size_t row) {
  const auto& seen = seen_identity(state, row);
  return row < state.rows.size() && seen && check_unchanged(state.rows[row].path, *seen);
}

std::optional<std::size_t> kept_copy(const ResultsState& state, std::size_t row,
                                     std::span<const std::size_t> leaving) {
  const auto& own = seen_identity(state, row);
  const RowRange group = group_of(state, row);
  for (std::size_t other = group.first; other < group.end; ++other) {
    if (other == row || std::find(leaving.begin(), leaving.end(), other) != leaving.end()) continue;
    const auto& seen = seen_identity(state, other);
    // Another name of the same file goes with it (a bind mount) or is no copy: it does not count.
    if (!seen || (own && seen->same_file(*own))) continue;
    // The file system is asked last, after the tests that need only memory. The first match in row
    // order wins.
    if (row_unchanged(state, other)) return other;
  }
  return std::nullopt;
}

namespace {

constexpr auto kLockPause = std::chrono::milliseconds(2);

// Takes an exclusive flock, yielding while another holds it; false on a stop or a failure.
bool lock_waiting(int fd, Progress& progress) {
  // The non-blocking try returns at once when another holder has the lock, so progress gets its
  // turn to stop the wait; a blocking flock would sit in the kernel instead. An interrupted call
  // is simply tried again.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    if (progress.yield()) return false;
    std::this_thread::sleep_for(kLockPause);
  }
}

// The opened file's name still holds it, unchanged since it was opened.
bool still_held(const OpenedFile& file) {
  struct stat at {
  }, now{};
  // The name and the descriptor are both asked: the name may now lead to another file, while the
  // descriptor still reaches the one opened. Without following links, a symbolic link put at the
  // name fails the regular file test.
  return ::fstatat(file.place.folder.get(), file.place.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(at.st_mode) && ::fstat(file.file.get(), &now) == 0 && identity_of(at) == file.identity() &&
         identity_of(now) == file.identity();
}

RowFault gone_or_changed(const OpenedFile& file) {
  struct stat at {};
  return ::fstatat(file.place.folder.get(), file.place.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0
             ? RowFault::gone
             : RowFault::changed;
}

RowError act_row_error(const ActError& error, const std::string& path) {
  switch (error.fault) {
    case ActFault::changed:
      return {RowFault::changed, path, 0};
    case ActFault::gone:
      return {RowFault::gone, path, 0};
    case ActFault::other_device:
      return {RowFault::other_device, path, error.error};
    case ActFault::no_sharing:
      return {RowFault::no_sharing, path, error.error};
    // The search could read this file, so being unreadable now means it changed; the errno is kept
    // for the message.
    case ActFault::unreadable:
      return {RowFault::changed, path, error.error};
    case ActFault::failed:
      break;
  }
  return {RowFault::failed, path, error.error};
}

// The pair for the row's delete or trash: its file and the first kept copy of its group.
RowResult<ActPair> pair_for_row(const ResultsState& state, std::size_t row) {
  const std::string path = row < state.rows.size() ? state.rows[row].path : std::string();
  const auto kept = kept_copy(state, row);
  NullProgress no_stop;
  // Opening the row's own file first finds the more exact fault. A file already gone must come
  // back as gone, which delete and trash count as done; last_copy is left for a file that is still
  // there unchanged.
  if (!kept) {
    auto opened = open_row_file(state, row);
    if (!opened) return opened.error();
    return RowError{RowFault::last_copy, path, 0};
  }
  // kept_copy looked at the file without holding it, so open_pair checks it anew.
  return open_pair(state, row, *kept, no_stop);
}

}  // namespace

std::optional<PairLock> PairLock::take(const OpenedFile& a, const OpenedFile& b, Progress& progress) {
  const auto key = [](const OpenedFile& f) { return std::pair(f.identity().device, f.identity().inode); };
  // Pairs compare by device, then inode: with inodes 10 and 7 on one device, 7 is locked first
  // whichever argument it came in.
  const bool a_first = key(a) <= key(b);
  const int first = (a_first ? a : b).file.get(), second = (a_first ? b : a).file.get();
  if (!lock_waiting(first, progress)) return std::nullopt;
  // A failed second lock gives the first back, so half a pair is never kept.
  if (!lock_waiting(second, progress)) {
    ::flock(first, LOCK_UN);
    return std::nullopt;
  }
  return PairLock(first, second);
}

// The moved-from lock is left with -1 in both places, so its destructor unlocks nothing.
PairLock::PairLock(PairLock&& other) noexcept
    : first_(std::exchange(other.first_, -1)), second_(std::exchange(other.second_, -1)) {}

PairLock& PairLock::operator=(PairLock&& other) noexcept {
  // Without this test, assigning a lock to itself would release it.
  if (this != &other) {
    release();
    first_ = std::exchange(other.first_, -1);
    second_ = std::exchange(other.second_, -1);
  }
  return *this;
}

PairLock::~PairLock() { release(); }

// The descriptors are borrowed, so the lock must go before the files close. ActPair declares its
// lock last, and members are destroyed in reverse order. Setting -1 makes a second call do
// nothing.
void PairLock::release() {
  if (second_ >= 0) ::flock(second_, LOCK_UN);
  if (first_ >= 0) ::flock(first_, LOCK_UN);
  first_ = second_ = -1;
}

std::optional<WorkFolderLock> WorkFolderLock::take(const std::string& work_folder, Progress& progress) {
  // The lock belongs to this open folder and goes when its last descriptor closes; O_CLOEXEC keeps
  // a program started meanwhile from holding it on.
  Fd fd(::open(work_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd || !lock_waiting(fd.get(), progress)) return std::nullopt;
  return WorkFolderLock(std::move(fd));
}

std::optional<bool> same_bytes(int a, int b, Progress& progress) {
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<char> one(kBlock), two(kBlock);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(a, one.data(), kBlock, at);
    const ssize_t m = ::pread(b, two.data(), kBlock, at);
    // A failed read or unequal counts answer false, so doubt leads to refusing the act.
    if (n < 0 || m < 0 || n != m) return false;
    // Both files ended together with no difference found; two empty files are equal in the first
    // round. A file of 2.5 MiB is normally read as 1, 1 and 0.5 MiB, then 0.
    if (n == 0) return true;
    if (std::memcmp(one.data(), two.data(), static_cast<std::size_t>(n)) != 0) return false;
    at += n;
    if (progress.yield()) return std::nullopt;
  }
}

RowResult<ActPair> open_pair(const ResultsState& state, std::size_t copy_row, std::size_t kept_row,
                             Progress& progress, HeldFolders* held) {
  auto copy = open_row_file(state, copy_row, held);
  if (!copy) return copy.error();
  auto kept = open_row_file(state, kept_row, held);
  // Indexing is in range here, since open_row_file has already refused a copy_row past the end.
  const std::string& path = state.rows[copy_row].path;
  if (!kept) {
    // The kept file is the copy that stays: without it nothing may go.
    RowError error = kept.error();
    // A kept file that is gone must not be reported as gone: delete_row_file and trash_row_file
    // take that fault to mean the row's own file is away, and answer with success.
    if (error.fault != RowFault::link && error.fault != RowFault::bad_path)
      error.fault = RowFault::kept_changed;
    error.at = path;
    return error;
  }
  ActPair pair{std::move(copy.value()), std::move(kept.value()), std::nullopt};
  const bool from_file = state.equality == Equality::from_file;
  // This must come before the locking. Two separate openings of one file conflict under flock, so
  // the second lock would wait for the first, held by this same call.
  if (pair.copy.identity().same_file(pair.kept.identity())) return RowError{RowFault::not_equal, path, 0};
  if (write_protected(pair.copy)) return RowError{RowFault::write_protected, path, 0};
  // Only a readable file can be locked or compared; a file the search read that cannot be read
  // now has changed its mode.
  if (!pair.copy.readable || !pair.kept.readable) {
    if (from_file) return RowError{RowFault::not_equal, path, 0};
    return RowError{pair.copy.readable ? RowFault::kept_changed : RowFault::changed, path, 0};
  }
  pair.lock = PairLock::take(pair.copy, pair.kept, progress);
  if (!pair.lock) return RowError{RowFault::stopped, path, 0};
  // Under the locks: another program may have acted on either file meanwhile.
  if (!still_held(pair.copy)) return RowError{gone_or_changed(pair.copy), path, 0};
  if (!still_held(pair.kept)) return RowError{RowFault::kept_changed, path, 0};
  if (from_file) {
    // Comparing sizes first spares reading files that cannot be equal.
    if (pair.copy.st.st_size != pair.kept.st.st_size) return RowError{RowFault::not_equal, path, 0};
    const auto same = same_bytes(pair.copy.file.get(), pair.kept.file.get(), progress);
    if (!same) return RowError{RowFault::stopped, path, 0};
    if (!*same) return RowError{RowFault::not_equal, path, 0};
    // The locks are advisory and bind only programs that ask for them, so either file may have
    // been written during the comparison.
    if (!still_held(pair.copy)) return RowError{RowFault::changed, path, 0};
    if (!still_held(pair.kept)) return RowError{RowFault::kept_changed, path, 0};
  }
  return pair;
}

RowResult<Done> delete_row_file(const ResultsState& state, std::size_t row, Journal* journal) {
  auto pair = pair_for_row(state, row);
  if (!pair) {
    // The file may be gone before the pair opens or vanish just before the removal; both count as
    // deleted.
    if (pair.error().fault == RowFault::gone) return Done{};
    return pair.error();
  }
  const auto removed = remove_for_good(pair.value().copy, journal);
  if (!removed) {
    if (removed.error().fault == ActFault::gone) return Done{};
    return act_row_error(removed.error(), state.rows[row].path);
  }
  return Done{};
}

RowResult<Done> trash_row_file(const ResultsState& state, std::size_t row, TrashCan& trash, Journal* journal,
                               RowTrashed* moved) {
  auto pair = pair_for_row(state, row);
  if (!pair) {
    if (pair.error().fault == RowFault::gone) return Done{};
    return pair.error();
  }
  const auto trashed = trash.trash(pair.value().copy, journal);
  if (!trashed) {
    const std::string& path = state.rows[row].path;
    switch (trashed.error().fault) {
      case TrashFault::gone:
        return Done{};
      case TrashFault::no_trash:
        return RowError{RowFault::no_trash, path, trashed.error().error};
      case TrashFault::changed:
        return RowError{RowFault::changed, path, 0};
      case TrashFault::failed:
        return RowError{RowFault::failed, path, trashed.error().error};
    }
  }
  // Filled only when the file really moved. An already gone file returns success earlier and
  // leaves moved untouched, so the caller must be able to tell the two apart by its starting
  // value.
  if (moved) *moved = {trashed.value(), pair.value().copy.st.st_size, pair.value().kept.place.path};
  return Done{};
}

std::vector<std::optional<FileIdentity>> identities_now(const std::vector<std::string>& paths) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(paths.size());
  for (const std::string& path : paths) {
    auto identity = identify(path);
    // A path without an identity still gets its empty entry, so the result keeps the length and
    // order of paths.
    identities.push_back(identity ? std::optional<FileIdentity>(identity.value()) : std::nullopt);
  }
  return identities;
}

}  // namespace vr::results
