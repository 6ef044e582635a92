#include "junk_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/fd_io.h"

namespace vr::junk {
namespace {

constexpr const char* kStoreFolder = "Restored";
constexpr const char* kIndexName = "Restored.dll";

// True when nothing at all is at the path; an entry that cannot be examined counts as present,
// so a number is never reused on a doubt.
bool nothing_at(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// A regular file itself, not a link, folder, FIFO, socket or device.
bool is_plain_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder_entry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whole contents of a regular file; none when it is missing, not regular or unreadable.
std::optional<std::string> read_regular_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.emplace();
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.reset();
        break;
      }
      if (n == 0) break;
      bytes->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

// Index lines as stored; an empty index has none (a last line without a line end counts).
std::vector<std::string> index_lines(const std::string& bytes) {
  if (bytes.empty()) return {};
  return vr::lines::split(bytes);
}

// What a deposit needs to know of the index before it appends, and to undo the append.
struct IndexState {
  bool existed = false;
  off_t size = 0;
  std::size_t lines = 0;
  bool ends_with_line_end = true;
};

// The index as it stands; none when something is at its path that cannot be read as a file.
std::optional<IndexState> read_index_state(const std::string& index) {
  if (nothing_at(index)) return IndexState{};
  const auto bytes = read_regular_file(index);
  if (!bytes) return std::nullopt;
  IndexState state;
  state.existed = true;
  state.size = static_cast<off_t>(bytes->size());
  state.lines = index_lines(*bytes).size();
  state.ends_with_line_end = bytes->empty() || bytes->back() == '\n';
  return state;
}

// Appends text to a regular file (created when missing); true only when every write, the sync
// and the close succeeded.
bool append_durably(const std::string& path, const std::string& text) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && write_all(fd, text);
  ok = ok && (::fsync(fd) == 0 || errno == EINVAL);
  return (::close(fd) == 0) && ok;
}

// Puts the index back as it was before an append: cut to its old length, or gone if it was new.
void undo_append(const std::string& index, const IndexState& before) {
  if (before.existed) {
    // Should the cut fail, the extra line names a copy that is removed too: it is never listed
    // and the next number still follows the line count.
    [[maybe_unused]] const int cut = ::truncate(index.c_str(), before.size);
  } else {
    ::unlink(index.c_str());
  }
}

// The bytes to append so that the next line is line `number`: a line end for a last line that
// lacks one, an empty line for each number in between, then the source path.
std::string index_addition(const IndexState& before, std::size_t number, const std::string& source) {
  std::string text = before.ends_with_line_end ? "" : "\r\n";
  for (std::size_t k = before.lines; k < number; ++k) text += "\r\n";
  text += source;
  text += "\r\n";
  return text;
}

// True when both paths name one folder (same device and inode).
bool same_folder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A name beside path that nothing uses yet, for building a replacement before it takes the place.
std::string free_name_beside(const std::string& path) {
  const std::string base =
      vr::paths::join(vr::paths::parent(path), "." + vr::paths::file_name(path) + ".restoring");
  std::string candidate = base;
  for (int n = 1; !nothing_at(candidate); ++n) candidate = base + std::to_string(n);
  return candidate;
}

// Copies source over target through a complete temporary copy and a rename, so target is
// replaced only by a finished file. False when the source cannot be read or the rename fails.
bool replace_with_copy(const std::string& source, const std::string& target) {
  const std::string temporary = free_name_beside(target);
  bool copied = false;
  try {
    copied = vr::copy_file(source, temporary);
  } catch (const vr::CopyError&) {
    throw vr::CopyError(target);
  }
  if (!copied) return false;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string copy_name(std::size_t k) {
  std::string digits = std::to_string(k);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

JunkStore::JunkStore(const std::string& work_directory)
    : folder_(vr::paths::join(work_directory, kStoreFolder)),
      index_(vr::paths::join(folder_, kIndexName)) {}

std::string JunkStore::copy_path(std::size_t k) const { return vr::paths::join(folder_, copy_name(k)); }

bool JunkStore::deposit(const std::string& folder, const std::string& name) {
  // A line break in the name would split its index line and shift every later entry.
  if (name.empty() || name.find('\n') != std::string::npos) return false;
  const std::string source = vr::paths::join(folder, name);
  // The store's own files are never deposited: that would remove the index or a stored copy.
  if (!is_plain_file(source) || same_folder(folder.empty() ? "/" : folder, folder_)) return false;

  const auto before = read_index_state(index_);
  if (!before) return false;
  // New copies are numbered from the index's line count; numbers already taken by a file left
  // in the store are skipped (their lines stay empty), so no stored copy is ever overwritten.
  std::size_t number = before->lines;
  while (!nothing_at(copy_path(number))) ++number;
  const std::string copy = copy_path(number);

  if (!vr::copy_file(source, copy)) return false;
  if (!append_durably(index_, index_addition(*before, number, source))) {
    undo_append(index_, *before);
    ::unlink(copy.c_str());
    return false;
  }
  if (!vr::paths::remove_file(source)) {
    undo_append(index_, *before);
    ::unlink(copy.c_str());
    return false;
  }
  return true;
}

std::vector<StoreEntry> JunkStore::list_entries() const {
  std::vector<StoreEntry> entries;
  const auto bytes = read_regular_file(index_);
  if (!bytes) return entries;
  const auto lines = index_lines(*bytes);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].empty() || !is_plain_file(copy_path(k))) continue;
    entries.push_back({k, lines[k], vr::paths::file_name(lines[k])});
  }
  return entries;
}

bool JunkStore::has_entries() const {
  return vr::paths::exists(index_) && vr::paths::count_files(folder_) > 1;
}

bool JunkStore::index_usable() const { return vr::paths::usable(index_); }

RestoreResult JunkStore::restore_entry(std::size_t k, const std::string& path,
                                       const std::function<bool()>& confirm) {
  const std::string copy = copy_path(k);
  if (!is_plain_file(copy) || is_folder_entry(path)) return RestoreResult::failed;
  if (!nothing_at(path)) {
    if (!confirm()) return RestoreResult::declined;
    if (!replace_with_copy(copy, path)) return RestoreResult::failed;
  } else if (!vr::copy_file(copy, path)) {
    return RestoreResult::failed;
  }
  if (!is_plain_file(path)) return RestoreResult::failed;
  ::unlink(copy.c_str());
  return RestoreResult::restored;
}

void JunkStore::erase_entry(std::size_t k) { vr::paths::remove_file(copy_path(k)); }

void JunkStore::drop_index() { vr::paths::remove_file(index_); }

}  // namespace vr::junk
