/*
 * Looks files up by name relative to an open folder descriptor, and falls back to the whole path
 * whenever the folder is not held or cannot be opened. LastFolder carries one folder and its
 * parent along from lookup to lookup without locking, so each thread needs its own. FolderFds
 * keeps one atomic slot per run in folder_starts, fills it on first need and closes it in the
 * destructor. It refers to the table, which must outlive it unchanged.
 */
#include "search/folders.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

namespace vr::search {
namespace {

// Differs from -1, which in a slot means that opening was tried and failed and is not tried again.
constexpr int kUnopened = -2;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A folder held for lookups relative to it ("" is the root).
int open_held_folder(const std::string& folder) {
  return ::open(folder.empty() ? "/" : folder.c_str(), kFolderFlags);
}

void close_held(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// A soft limit of 1024 gives (1024 - 512) / 2 = 256; 65536 is capped at 16384. Limits up to 512
// give 0 before the unsigned subtraction could wrap.
int descriptor_room() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  constexpr rlim_t kMost = 16384;
  constexpr rlim_t kOthers = 512;
  const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 2 * kMost : limit.rlim_cur;
  return soft <= kOthers ? 0 : static_cast<int>(std::min(kMost, (soft - kOthers) / 2));
}

LastFolder::~LastFolder() {
  close_held(fd_);
  close_held(parent_fd_);
}

// The path must contain a slash, since the folder view is cut at it. A path ending in a slash has
// no name to look up and goes to plain stat().
int LastFolder::stat(const FileTable& table, FileId id, struct stat& st) {
  const std::string_view path = table.path(id);
  const char* c_path = table.c_path(id);
  const std::size_t slash = path.rfind('/');
  const std::string_view folder(path.data(), slash);
  if (fd_ < 0 || folder != folder_) enter(folder);
  if (fd_ < 0 || slash + 1 == path.size()) return ::stat(c_path, &st);
  return ::fstatat(fd_, c_path + slash + 1, &st, 0);
}

void LastFolder::enter(std::string_view folder) {
  // Kept open until the end, because the old folder may turn out to be the new one's parent.
  int last = fd_;
  fd_ = -1;
  const std::size_t slash = folder.rfind('/');
  if (slash != std::string_view::npos) {
    const std::string_view parent = folder.substr(0, slash);
    if (parent_fd_ < 0 || parent != parent_) {
      close_held(parent_fd_);
      if (last >= 0 && parent == folder_) {
        // A subfolder of the last folder: that one becomes the parent.
        parent_fd_ = std::exchange(last, -1);
        parent_.swap(folder_);
      } else {
        parent_.assign(parent);
        parent_fd_ = open_held_folder(parent_);
      }
    }
    folder_.assign(folder);
    // An empty name, as for folder "/a/" of "/a//b", fails here and leaves the work to the whole
    // path below.
    if (parent_fd_ >= 0) fd_ = ::openat(parent_fd_, folder_.c_str() + slash + 1, kFolderFlags);
  } else {
    folder_.assign(folder);
  }
  // By its whole path when there is no parent to start from, or it cannot be opened in it.
  if (fd_ < 0) fd_ = open_held_folder(folder_);
  close_held(last);
}

std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

FolderFds::FolderFds(const FileTable& table)
    : table_(table),
      fds_(std::make_unique<std::atomic<int>[]>(table.folder_starts.size())),
      room_(descriptor_room()) {
  // Zero-filled slots would read as descriptor 0, so each is marked before use.
  for (std::size_t k = 0; k < table.folder_starts.size(); ++k) {
    fds_[k].store(kUnopened, std::memory_order_relaxed);
  }
}

FolderFds::~FolderFds() {
  for (std::size_t k = 0; k < table_.folder_starts.size(); ++k) {
    if (const int fd = fds_[k].load(); fd >= 0) ::close(fd);
  }
}

// No mode is passed on, so flags must not ask for a file to be created.
int FolderFds::open(FileId id, int flags) {
  if (const auto [folder, name] = where(id); folder != AT_FDCWD) {
    const int fd = ::openat(folder, name, flags);
    if (fd >= 0) return fd;
  }
  return ::open(table_.c_path(id), flags);
}

// The descriptor stays owned by this object, and the name points into the table's text.
std::pair<int, const char*> FolderFds::where(FileId id) {
  const std::string_view path = table_.path(id);
  const char* c_path = table_.c_path(id);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && slash > 0 && slash + 1 < path.size() && path.size() < PATH_MAX) {
    if (const int folder = folder_fd(id, slash); folder >= 0) return {folder, c_path + slash + 1};
  }
  return {AT_FDCWD, c_path};
}

int FolderFds::folder_fd(FileId id, std::size_t slash) {
  const std::vector<FileId>& starts = table_.folder_starts;
  // With starts {0, 5, 9}, id 7 finds 9 and so belongs to run 1, which began at 5.
  const auto after = std::upper_bound(starts.begin(), starts.end(), id);
  if (after == starts.begin()) return -1;
  const auto run = static_cast<std::size_t>(after - starts.begin() - 1);
  std::atomic<int>& held = fds_[run];
  int fd = held.load(std::memory_order_acquire);
  if (fd != kUnopened) return fd;
  // Room is taken before opening, so concurrent workers cannot exceed it together. When refused,
  // the slot stays unopened and a later call may try again.
  if (room_.fetch_sub(1, std::memory_order_relaxed) <= 0) {
    room_.fetch_add(1, std::memory_order_relaxed);
    return -1;
  }
  const std::string folder(table_.path(id).substr(0, slash));
  fd = open_held_folder(folder);
  int expected = kUnopened;
  if (!held.compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) {
    // Another worker opened it meanwhile.
    if (fd >= 0) ::close(fd);
    room_.fetch_add(1, std::memory_order_relaxed);
    // The failed exchange has put the other worker's result in expected, possibly -1.
    return expected;
  }
  if (fd < 0) room_.fetch_add(1, std::memory_order_relaxed);
  return fd;
}

}  // namespace vr::search
