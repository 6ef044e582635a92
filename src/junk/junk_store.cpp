#include "junk_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "common/fd_io.h"
#include "common/file_acts.h"
#include "common/file_copy.h"
#include "common/journal.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/safe_path.h"
#include "common/work_files.h"

namespace vr::junk {
namespace {

constexpr const char* kStoreFolder = vr::work_names::kRestored;
constexpr const char* kIndexName = vr::work_names::kJunkIndex;

// A regular file itself, not a link, folder, FIFO, socket or device.
bool is_plain_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Index lines as stored; an empty index has none (a last line without a line end counts).
std::vector<std::string> index_lines(const std::string& bytes) {
  if (bytes.empty()) return {};
  return vr::lines::split(bytes);
}

// An exclusive flock() on the store folder itself, held for the object's life, so deposits,
// restores and erasures of every instance on one program folder take turns. No lock file is
// needed, so the folder holds nothing but the copies and the index.
class StoreLock {
 public:
  explicit StoreLock(const std::string& folder) : fd_(vr::open_folder(folder)) {
    if (fd_ && !lock_exclusive(fd_.get())) fd_.reset();
  }

 private:
  vr::Fd fd_;  // closing it releases the lock
};

// What a deposit needs to know of the index before it appends.
struct IndexState {
  bool existed = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  std::size_t lines = 0;  // as index_lines() counts them
  char last = '\n';       // last byte; '\n' for an empty or missing index
};

// The line count of each index this process has seen, so a deposit reads only what was appended
// since (by any process) instead of the whole index. Keyed by the index path.
std::mutex cache_mutex;
std::map<std::string, IndexState> index_cache;

// Counts the lines of bytes that follow `before` in the index (lines as index_lines() counts).
void count_more(IndexState& state, std::string_view bytes) {
  for (const char c : bytes) {
    if (state.last == '\n') ++state.lines;  // a byte after a line end starts a line
    state.last = c;
  }
}

// The index as it stands, read under the store lock: from the cache plus the bytes appended since
// when the file is the one seen before and has only grown; read whole otherwise. Anything at the
// index's name that is not a regular file counts as no index (an append replaces it). None when
// the index cannot be read.
std::optional<IndexState> index_state(const std::string& index) {
  struct stat st {};
  vr::Fd fd = vr::open_regular(index, vr::Links::refuse, AT_FDCWD, &st);
  if (!fd) {
    struct stat any {};
    if (::lstat(index.c_str(), &any) != 0 ? errno == ENOENT : !S_ISREG(any.st_mode)) {
      return IndexState{};
    }
    return std::nullopt;
  }
  IndexState state;
  state.existed = true;
  std::lock_guard<std::mutex> guard(cache_mutex);
  const auto cached = index_cache.find(index);
  off_t from = 0;
  if (cached != index_cache.end() && cached->second.existed && cached->second.device == st.st_dev &&
      cached->second.inode == st.st_ino && cached->second.size <= st.st_size) {
    char at_end = '\n';
    const off_t old = cached->second.size;
    const bool same_end =
        old == 0 || (::pread(fd.get(), &at_end, 1, old - 1) == 1 && at_end == cached->second.last);
    const bool unchanged = cached->second.size == st.st_size &&
                           cached->second.modified.tv_sec == st.st_mtim.tv_sec &&
                           cached->second.modified.tv_nsec == st.st_mtim.tv_nsec;
    // Grown (lines are only appended) or untouched: only the new bytes are read.
    if (same_end && (unchanged || old < st.st_size)) {
      state = cached->second;
      from = old;
    }
  }
  if (::lseek(fd.get(), from, SEEK_SET) != from) return std::nullopt;
  const auto rest = vr::read_all(fd.get());
  if (!rest) return std::nullopt;
  count_more(state, rest.value());
  state.existed = true;
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = from + static_cast<off_t>(rest.value().size());
  state.modified = st.st_mtim;
  index_cache[index] = state;
  return state;
}

// Records the index as this process left it after an append of its own (under the lock).
void remember_index(const std::string& index, const IndexState& state) {
  std::lock_guard<std::mutex> guard(cache_mutex);
  index_cache[index] = state;
}

void forget_index(const std::string& index) {
  std::lock_guard<std::mutex> guard(cache_mutex);
  index_cache.erase(index);
}

// The bytes to append so that the next line is line `number`: a line end for a last line that
// lacks one, an empty line for each number in between, then the source path.
std::string index_addition(const IndexState& before, std::size_t number, const std::string& source) {
  std::string text = before.last == '\n' ? "" : "\r\n";
  for (std::size_t k = before.lines; k < number; ++k) text += "\r\n";
  text += source;
  text += "\r\n";
  return text;
}

// Where an append put its bytes, so they can be taken back.
struct Appended {
  bool created = false;  // no regular index was there before
  off_t from = 0;        // the index's length before
  off_t end = 0;         // its length after
};

// Takes back the line an append of this call wrote, when it is still the last thing in the file
// (always so under the lock): the index is cut back only while its length lies between the two
// ends of what this call wrote. Otherwise the line stays; its copy is gone, so it is never listed.
void take_back_line(const std::string& index, const Appended& appended) {
  vr::Fd fd(::open(index.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= appended.from &&
      st.st_size <= appended.end) {
    if (appended.created) {
      ::unlink(index.c_str());
    } else {
      [[maybe_unused]] const int cut = ::ftruncate(fd.get(), appended.from);
    }
  }
  forget_index(index);
}

// Appends the index line(s) under the store lock. None when it failed; the file then holds what
// it held before (only bytes this call wrote are ever cut, and only while nothing follows them).
std::optional<Appended> append_index(const std::string& index, const IndexState& before, std::size_t number,
                                     const std::string& source) {
  off_t old_size = 0;
  vr::Fd fd = vr::open_for_append(index, &old_size);
  if (!fd) return std::nullopt;
  IndexState base = before;
  if (!before.existed || old_size != before.size) {
    // A link replaced by a new file, or an index changed without the lock: count it afresh.
    forget_index(index);
    if (old_size != 0) {
      const auto fresh = index_state(index);
      if (!fresh || fresh->size != old_size) return std::nullopt;
      base = *fresh;
    } else {
      base = IndexState{};
    }
  }
  if (number < base.lines) return std::nullopt;
  const std::string text = index_addition(base, number, source);
  // Checked, not synced (one deposit per junk file; see copy_into_new).
  const bool ok = vr::write_all(fd.get(), text);
  struct stat st {};
  const bool stated = ::fstat(fd.get(), &st) == 0;
  const bool created = !before.existed && old_size == 0;
  const Appended appended{created, old_size, old_size + static_cast<off_t>(text.size())};
  if (!ok || !stated || !fd.close()) {
    take_back_line(index, appended);
    return std::nullopt;
  }
  IndexState after = base;
  after.existed = true;
  after.device = st.st_dev;
  after.inode = st.st_ino;
  after.size = old_size + static_cast<off_t>(text.size());
  after.modified = st.st_mtim;
  count_more(after, text);
  if (after.size == st.st_size) remember_index(index, after);
  return appended;
}

}  // namespace

std::string copy_name(std::size_t k) {
  std::string digits = std::to_string(k);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

JunkStore::JunkStore(const std::string& work_directory)
    : work_dir_(work_directory),
      folder_(vr::paths::join(work_directory, kStoreFolder)),
      index_(vr::paths::join(folder_, kIndexName)) {}

std::string JunkStore::copy_path(std::size_t k) const { return vr::paths::join(folder_, copy_name(k)); }

bool JunkStore::deposit(const std::string& folder, const std::string& name) {
  // A line break in the name would split its index line and shift every later entry.
  if (name.empty() || name.find_first_of("\r\n/") != std::string::npos) return false;
  // A link in place of the store folder would send the copies and the index elsewhere.
  if (!folder_is_real()) return false;
  const std::string source = vr::paths::join(folder, name);

  // The junk file is reached through the folder's descriptor: the walk's own (pinned) one, so a
  // folder swapped for a link meanwhile is never followed, or else an opening of the path.
  vr::Fd own;
  int dir = vr::pinned_folder(folder);
  if (dir < 0) {
    own = vr::open_folder(folder);
    dir = own.get();
  }
  struct stat dir_st {
  }, store_st{}, junk_st{};
  if (dir < 0 || ::fstat(dir, &dir_st) != 0) return false;
  // The store's own files are never deposited: that would remove the index or a stored copy.
  if (::stat(folder_.c_str(), &store_st) == 0 && same_file(dir_st, store_st)) return false;
  vr::Fd junk = vr::open_regular(name, vr::Links::refuse, dir, &junk_st);
  if (!junk) return false;

  const StoreLock lock(folder_);
  const auto before = index_state(index_);
  if (!before) return false;
  // New copies are numbered from the index's line count; numbers already taken by a file left
  // in the store are skipped (their lines stay empty), so no stored copy is ever overwritten.
  std::size_t number = before->lines;
  for (;;) {
    const vr::NewCopy made = vr::copy_into_new(junk.get(), copy_path(number));
    if (made == vr::NewCopy::done) break;
    if (made == vr::NewCopy::unreadable) return false;
    ++number;
  }
  const std::string copy = copy_path(number);
  const auto appended = append_index(index_, *before, number, source);
  if (!appended) {
    ::unlink(copy.c_str());
    return false;
  }
  // Only the very file that was copied goes, and only while it is as it was when the copy began
  // (size, modification and change time on the opened file): a file that grew during or after
  // the copy, or a name swapped meanwhile, is left alone. It goes the way delete for good does.
  OpenedFile junk_file;
  junk_file.place.folder.reset(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  junk_file.place.name = name;
  junk_file.place.path = source;
  junk_file.file = std::move(junk);
  junk_file.readable = true;
  junk_file.st = junk_st;
  vr::Journal journal(vr::paths::join(work_dir_, vr::work_names::kJournal));
  const bool gone = junk_file.place.folder && vr::remove_for_good(junk_file, &journal);
  if (!gone) {
    ::unlink(copy.c_str());
    take_back_line(index_, *appended);
    return false;
  }
  return true;
}

std::vector<StoreEntry> JunkStore::list_entries() const {
  std::vector<StoreEntry> entries;
  const auto bytes = vr::read_file(index_, static_cast<std::size_t>(-1), vr::Links::refuse);
  if (!bytes) return entries;
  const auto lines = index_lines(*bytes);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].empty() || !is_plain_file(copy_path(k))) continue;
    entries.push_back({k, lines[k], vr::paths::file_name(lines[k])});
  }
  return entries;
}

bool JunkStore::has_entries() const { return vr::paths::exists(index_) && has_copies(); }

bool JunkStore::has_copies() const { return vr::paths::count_files(folder_) > 1; }

bool JunkStore::holds_files() const { return vr::paths::count_files(folder_) >= 1; }

bool JunkStore::folder_is_real() const { return vr::paths::is_real_folder(folder_); }

bool JunkStore::index_usable() const { return vr::paths::usable(index_); }

RestoreResult JunkStore::restore_entry(std::size_t k, const std::string& path,
                                       const std::function<bool()>& confirm) {
  const std::string copy = copy_path(k);
  if (!folder_is_real() || !is_plain_file(copy)) return RestoreResult::failed;
  // The path's folder is reached without links and every step is relative to it, so a line
  // naming a link to another folder, or holding "..", writes nowhere but where it says.
  const auto place = vr::reach(path);
  if (!place) throw vr::CopyError(path);
  const int folder = place.value().folder.get();
  const char* name = place.value().name.c_str();
  struct stat at {};
  const bool taken = ::fstatat(folder, name, &at, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  if (taken && S_ISDIR(at.st_mode)) return RestoreResult::failed;
  // The question is asked before the store is locked, so another instance never waits on it.
  if (taken && !confirm()) return RestoreResult::declined;
  const StoreLock lock(folder_);
  // A confirmed replacement happens only once the new file is complete (renamed over the name).
  const vr::Fd stored = vr::open_regular(copy, vr::Links::refuse);
  // The restored file is written beside the user's files under a temporary name the journal knows.
  vr::Journal journal(vr::paths::join(work_dir_, vr::work_names::kJournal));
  vr::WriteRules rules;
  rules.journal = &journal;
  if (!stored || !vr::copy_into_folder(stored.get(), folder, place.value().name, path, rules)) {
    return RestoreResult::failed;
  }
  if (::fstatat(folder, name, &at, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(at.st_mode)) {
    return RestoreResult::failed;
  }
  ::unlink(copy.c_str());
  return RestoreResult::restored;
}

void JunkStore::erase_entry(std::size_t k) {
  const StoreLock lock(folder_);
  vr::paths::remove_file(copy_path(k));
}

void JunkStore::drop_index() {
  const StoreLock lock(folder_);
  vr::paths::remove_file(index_);
  forget_index(index_);
}

}  // namespace vr::junk
