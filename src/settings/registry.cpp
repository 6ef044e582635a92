#include "settings/registry.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/paths.h"
#include "settings/folders.h"
#include "common/fd_io.h"

namespace vr::settings {

namespace {

Error system_error(const std::string& path) { return Error{path, std::strerror(errno)}; }

// The whole file; a missing file reads as empty. Opened without blocking so a FIFO put in its
// place cannot hang the program; anything but a regular file is refused.
Result<std::string> read_whole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return system_error(path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{path, "not a regular file"};
  }
  std::string bytes;
  char block[8192];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Error error = system_error(path);
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// The file a rename must replace: a symbolic link's target, so a linked registry stays linked.
std::string replaced_path(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Makes a completed rename durable; a folder that cannot be synced is not an error.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Replaces the file with the bytes through a synced temporary file beside it and a rename, so
// the file is always either the old or the new text. Keeps the old file's permissions.
std::optional<Error> replace_file(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return system_error(temp);
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    const Error error = system_error(temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  if (::close(fd) != 0) {
    const Error error = system_error(temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const Error error = system_error(path);
    ::unlink(temp.c_str());
    return error;
  }
  sync_folder(paths::parent(path));
  return std::nullopt;
}

// An exclusive flock() on the lock file, held for the object's life.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int rc;
    do {
      rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::string default_registry_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder =
      config && config[0] == '/' ? std::string(config) : paths::join(paths::home_folder(), ".config");
  return paths::join(paths::join(folder, "Vantorel"), "registry.reg");
}

Registry::Registry(std::string file_path) : file_path_(std::move(file_path)) {}

Hive Registry::snapshot() const {
  const auto text = read_whole(file_path_);
  return text ? Hive::parse(text.value()) : Hive();
}

bool Registry::update(const std::function<void(Hive&)>& edit) {
  last_error_.reset();
  const std::string folder = paths::parent(file_path_);
  if (!make_folders(folder)) {
    last_error_ = Error{folder, "cannot create the folder"};
    return false;
  }
  const std::string target = replaced_path(file_path_);
  const FileLock lock(target + ".lock");
  if (!lock.locked()) {
    last_error_ = system_error(target + ".lock");
    return false;
  }
  // An unreadable file is left alone: rewriting it would drop what could not be read.
  const auto text = read_whole(target);
  if (!text) {
    last_error_ = text.error();
    return false;
  }
  Hive hive = Hive::parse(text.value());
  const std::string before = hive.render();
  edit(hive);
  const std::string after = hive.render();
  if (after == before) return true;
  last_error_ = replace_file(target, after);
  return !last_error_;
}

bool Registry::key_exists(std::string_view key) const { return snapshot().key_exists(key); }

bool Registry::create_key(std::string_view key) {
  bool created = false;
  return update([&](Hive& hive) { created = hive.create_key(key); }) && created;
}

bool Registry::delete_key(std::string_view key) {
  bool gone = false;
  return update([&](Hive& hive) {
           hive.delete_key(key);
           gone = !hive.key_exists(key);
         }) &&
         gone;
}

bool Registry::value_exists(std::string_view key, std::string_view name) const {
  return snapshot().value_exists(key, name);
}

std::string Registry::read_string(std::string_view key, std::string_view name) const {
  return snapshot().read_string(key, name);
}

bool Registry::write_string(std::string_view key, std::string_view name, std::string_view data) {
  bool stored = false;
  return update([&](Hive& hive) { stored = hive.write_string(key, name, data); }) && stored;
}

bool Registry::delete_value(std::string_view key, std::string_view name) {
  bool gone = false;
  return update([&](Hive& hive) {
           hive.delete_value(key, name);
           gone = !hive.value_exists(key, name);
         }) &&
         gone;
}

std::vector<std::string> Registry::value_names(std::string_view key) const {
  return snapshot().value_names(key);
}

}  // namespace vr::settings
