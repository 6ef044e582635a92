#pragma once
// File descriptors and the few ways the program opens, reads and appends to its files (whole
// files are written by common/file_writer.h).

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"

namespace vr {

// Owns a descriptor and closes it when it leaves scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);
  // Closes now; false when close() reported an error (a lost write).
  bool close();

 private:
  int fd_ = -1;
};

// Whether the last name of a path may be a symbolic link that is followed.
enum class Links { follow, refuse };

// Opens a regular file for reading without blocking on a FIFO or device: O_NONBLOCK (and
// O_NOFOLLOW when links are refused), an fstat check for S_ISREG, then O_NONBLOCK cleared.
// Relative paths are taken in the folder `at`. An invalid Fd when it is not a readable regular
// file (errno tells why). st receives the file's status when given.
Fd open_regular(const std::string& path, Links links = Links::follow, int at = AT_FDCWD,
                struct stat* st = nullptr);

// Reads from the descriptor's position to its end. Error when a read fails or the content
// exceeds cap bytes (reason "too large").
Result<std::string> read_all(int fd, std::size_t cap = static_cast<std::size_t>(-1));

// The whole content of a regular file, at most cap bytes; none when it cannot be opened as a
// regular file, cannot be read, or is larger than cap.
std::optional<std::string> read_file(const std::string& path, std::size_t cap = static_cast<std::size_t>(-1),
                                     Links links = Links::follow);

// Writes all the bytes, retrying short writes and interruptions; false on any error.
bool write_all(int fd, std::string_view bytes);

// Appends the bytes to a regular file, creating it when missing. A symbolic link (or anything
// but a regular file that can be unlinked) at the path is replaced by a new regular file, its
// target untouched. On a failed write the file is cut back to its old length, so it keeps its
// old content. False on any failure.
bool append_file(const std::string& path, std::string_view bytes);
// The same with the bytes written by write(fd), which returns false on a failed write.
bool append_file_with(const std::string& path, const std::function<bool(int fd)>& write);

// Opens a regular file for appending without following a link at the path (a link or other
// non-regular entry there is unlinked and a new file created). *old_size gets its length.
Fd open_for_append(const std::string& path, off_t* old_size = nullptr);

// Takes an exclusive flock on the descriptor, waiting for it; false when it cannot be taken.
bool lock_exclusive(int fd);

// Opens a folder by its path (links followed) for openat-relative use; invalid Fd on failure.
Fd open_folder(const std::string& path);

// Raises the soft limit of descriptors towards the hard one and grows the process's table of
// descriptors at once to what the limit allows (at most 32,768 slots), so that the search can keep
// the files of a large group open. The kernel otherwise grows the table step by step as descriptors are
// opened, and in a process with threads each step waits for a grace period of RCU, while every opening in the
// process waits too. Call it first thing in main, while one thread runs; it opens nothing that stays.
void reserve_descriptor_table();

// While a FolderPin lives, callers of pinned_folder(path) with exactly this path get this
// descriptor instead of a new opening of the path, so a walk that holds a folder open passes
// it on to code that only receives the path (the junk deposit). One thread, innermost pin wins.
class FolderPin {
 public:
  FolderPin(int fd, std::string path);
  ~FolderPin();
  FolderPin(const FolderPin&) = delete;
  FolderPin& operator=(const FolderPin&) = delete;

 private:
  int fd_;
  std::string path_;
  const FolderPin* outer_;
  friend int pinned_folder(const std::string& path);
};
// The descriptor pinned for exactly this folder path on this thread, or -1.
int pinned_folder(const std::string& path);

}  // namespace vr
