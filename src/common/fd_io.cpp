/*
 * Opens, reads, appends to and locks files through descriptors, mostly held by Fd so that early
 * returns close them. Reading goes from open_regular, which checks the type on the opened
 * descriptor rather than on the path, to read_all under a byte cap. Appending goes from
 * open_for_append to the writer, then to fsync and a checked close, with the old length kept for
 * cutting back. Folder pins form a stack per thread, linked through the FolderPin objects
 * themselves.
 */
#include "common/fd_io.h"

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace vr {

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool Fd::close() {
  if (fd_ < 0) return true;
  // Ownership is given up before the call, so the destructor does not close the same number again,
  // even after an error.
  return ::close(release()) == 0;
}

Fd open_regular(const std::string& path, Links links, int at, struct stat* st) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (links == Links::refuse) flags |= O_NOFOLLOW;
  Fd fd(::openat(at, path.c_str(), flags));
  if (!fd) return fd;
  struct stat own {};
  struct stat& s = st ? *st : own;
  if (::fstat(fd.get(), &s) != 0) return Fd();
  if (!S_ISREG(s.st_mode)) {
    // fstat succeeded and set no reason, so one is given here.
    errno = EINVAL;
    return Fd();
  }
  const int fl = ::fcntl(fd.get(), F_GETFL);
  if (fl < 0 || ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) != 0) return Fd();
  return fd;
}

Result<std::string> read_all(int fd, std::size_t cap) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{"", "read failed"};
    if (n == 0) return bytes;
    // The size held never exceeds cap, so the subtraction cannot wrap, while a sum could with the
    // default cap. With cap 10 and 8 bytes held, a read of 3 is refused because 3 > 2.
    if (static_cast<std::size_t>(n) > cap - bytes.size()) return Error{"", "too large"};
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> read_file(const std::string& path, std::size_t cap, Links links) {
  struct stat st {};
  Fd fd = open_regular(path, links, AT_FDCWD, &st);
  if (!fd) return std::nullopt;
  // Refused before a byte is read, so an oversized file costs nothing.
  if (static_cast<std::uint64_t>(st.st_size) > cap) return std::nullopt;
  // The cap applies again because the file may have grown since its size was taken.
  auto bytes = read_all(fd.get(), cap);
  if (!bytes) return std::nullopt;
  return std::move(bytes.value());
}

bool write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, or the loop might never end.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

Fd open_for_append(const std::string& path, off_t* old_size) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  // Another entry may appear at the name between unlink and open, hence a few attempts; a regular
  // file or folder that cannot be opened ends them at once.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Fd fd(::open(path.c_str(), kFlags | O_CREAT, 0666));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      const int fl = ::fcntl(fd.get(), F_GETFL);
      if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
      if (old_size) *old_size = st.st_size;
      return fd;
    }
    // A link, FIFO, socket or device at the name: it goes, a regular file takes its place.
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) break;
    if (::unlink(path.c_str()) != 0) break;
  }
  return Fd();
}

bool append_file(const std::string& path, std::string_view bytes) {
  // With nothing to write, the file is still created when missing, and the sync is skipped.
  if (bytes.empty()) {
    Fd fd = open_for_append(path);
    return fd && fd.close();
  }
  return append_file_with(path, [bytes](int fd) { return write_all(fd, bytes); });
}

bool append_file_with(const std::string& path, const std::function<bool(int fd)>& write) {
  off_t old_size = 0;
  Fd fd = open_for_append(path, &old_size);
  if (!fd) return false;
  if (!write(fd.get())) {
    [[maybe_unused]] const int cut = ::ftruncate(fd.get(), old_size);
    return false;
  }
  // EINVAL means the file does not support syncing, which does not count as a lost write.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    [[maybe_unused]] const int cut = ::ftruncate(fd.get(), old_size);
    return false;
  }
  return fd.close();
}

bool lock_exclusive(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

Fd open_folder(const std::string& path) {
  return Fd(::open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void reserve_descriptor_table() {
  constexpr rlim_t kMostSlots = 32768;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < 2) return;
  // A soft limit below the hard one (a desktop session's 1,024) is raised towards it: the search
  // holds thousands of files and folders open. Nothing here waits on descriptors with select(),
  // whose sets end at 1,024.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kMostSlots && limit.rlim_max > limit.rlim_cur) {
    struct rlimit raised = limit;
    // A soft limit of 1,024 under a hard one of 4,096 becomes 4,096; under 524,288 it becomes
    // 32,768.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kMostSlots : std::min(limit.rlim_max, kMostSlots);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // A soft limit already above the cap stays as it is; just the table's growth is bounded.
  const rlim_t slots = limit.rlim_cur == RLIM_INFINITY ? kMostSlots : std::min(limit.rlim_cur, kMostSlots);
  const int any = ::open("/", O_PATH | O_CLOEXEC);
  if (any < 0) return;
  // The lowest free descriptor from the last slot on: taking it grows the table to hold it.
  const int last = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(slots - 1));
  if (last >= 0) ::close(last);
  ::close(any);
}

namespace {
thread_local const FolderPin* innermost_pin = nullptr;
}

// The descriptor is borrowed: the pin never closes it, so it must stay open as long as the pin
// lives.
FolderPin::FolderPin(int fd, std::string path) : fd_(fd), path_(std::move(path)), outer_(innermost_pin) {
  innermost_pin = this;
}

// Pins must end in reverse order of their making and on the thread that made them, or the chain
// would lead to a dead pin.
FolderPin::~FolderPin() { innermost_pin = outer_; }

int pinned_folder(const std::string& path) {
  for (const FolderPin* pin = innermost_pin; pin; pin = pin->outer_) {
    if (pin->path_ == path) return pin->fd_;
  }
  return -1;
}

}  // namespace vr
