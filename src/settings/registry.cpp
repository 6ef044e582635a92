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

#include "common/fd_io.h"
#include "common/file_writer.h"
#include "common/paths.h"
#include "settings/folders.h"

namespace vr::settings {

FileStamp stamp_of(const struct stat& st) {
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

namespace {

Error system_error(const std::string& path) { return Error{path, std::strerror(errno)}; }

// The whole file and its stamp; a missing file reads as empty. Opened without blocking so a
// FIFO put in its place cannot hang the program; anything but a regular file is refused.
Result<std::string> read_whole(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  const Fd fd = open_regular(path, Links::follow, AT_FDCWD, &st);
  if (!fd) {
    if (errno == ENOENT) {
      stamp = FileStamp{};
      return std::string();
    }
    if (errno == EINVAL) return Error{path, "not a regular file"};
    return system_error(path);
  }
  auto bytes = read_all(fd.get());
  if (!bytes) return system_error(path);
  stamp = stamp_of(st);
  return bytes;
}

// The file a rename must replace: a symbolic link's target, so a linked registry stays linked.
std::string replaced_path(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Replaces the file with the bytes through the one writer, the folder synced after the rename, so
// the file is always either the old or the new text. Keeps the old file's permissions.
std::optional<Error> replace_file(const std::string& path, const std::string& bytes) {
  WriteRules rules;
  rules.sync_folder = true;
  if (!vr::replace_file(path, bytes, rules)) return system_error(path);
  return std::nullopt;
}

// An exclusive flock() on the lock file, held for the object's life.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ && !lock_exclusive(fd_.get())) fd_.reset();
  }

  bool locked() const { return fd_.valid(); }

 private:
  Fd fd_;  // closing it releases the lock
};

}  // namespace

std::string default_registry_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder =
      config && config[0] == '/' ? std::string(config) : paths::join(paths::home_folder(), ".config");
  return paths::join(paths::join(folder, "Vantorel"), "registry.reg");
}

Registry::Registry(std::string file_path) : file_path_(std::move(file_path)) {}

// The stamp of whatever is at the path now (links followed); "missing" when nothing is.
FileStamp current_stamp(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? stamp_of(st) : FileStamp{};
}

const Hive& Registry::current() const {
  if (cache_ && current_stamp(file_path_) == cache_stamp_) return *cache_;
  FileStamp stamp;
  const auto text = read_whole(file_path_, stamp);
  if (!text) {
    // Not kept: the next call tries again.
    cache_.reset();
    unreadable_ = Hive();
    return unreadable_;
  }
  if (!cache_ || text.value() != cache_text_) {
    cache_ = Hive::parse(text.value());
    cache_text_ = text.value();
  }
  cache_stamp_ = stamp;
  return *cache_;
}

Hive Registry::snapshot() const { return current(); }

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
  // Under the lock the bytes are always read (a stamp can repeat when an inode is reused within
  // one clock tick) but parsed again only when they differ from what was last seen.
  FileStamp stamp;
  // An unreadable file is left alone: rewriting it would drop what could not be read.
  const auto text = read_whole(target, stamp);
  if (!text) {
    last_error_ = text.error();
    return false;
  }
  if (!cache_ || text.value() != cache_text_) {
    cache_ = Hive::parse(text.value());
    cache_text_ = text.value();
  }
  cache_stamp_ = stamp;
  Hive hive = *cache_;
  const std::string before = hive.render();
  edit(hive);
  std::string after = hive.render();
  if (after == before) return true;
  last_error_ = replace_file(target, after);
  if (last_error_) {
    cache_.reset();
    return false;
  }
  cache_ = std::move(hive);
  cache_text_ = std::move(after);
  cache_stamp_ = current_stamp(target);
  return true;
}

bool Registry::key_exists(std::string_view key) const { return current().key_exists(key); }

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
  return current().value_exists(key, name);
}

std::string Registry::read_string(std::string_view key, std::string_view name) const {
  return current().read_string(key, name);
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
  return current().value_names(key);
}

}  // namespace vr::settings
