/*
 * Fills a temporary file beside the destination and renames it into place. The path-based calls
 * lead to write_file, which splits off and opens the folder; write_file_in then creates the
 * TemporaryFile, runs the fill and publishes. The object's live_ flag says whether the temporary
 * name is still its own to remove, so each early return cleans up through the destructor. Failure
 * paths save errno around the cleanup so that the caller sees the first cause.
 */
#include "common/file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/file_acts.h"
#include "common/paths.h"
#include "common/temporary_files.h"

namespace vr {
namespace {

// Names tried in create before it gives up with EEXIST.
constexpr int kNameAttempts = 100;

// Renames without replacing: a file system that lacks RENAME_NOREPLACE gets a new link, which
// fails on a taken name just the same, and the old name goes.
int rename_no_replace(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors lead to the fallback; others, EEXIST among them, go back to publish,
  // which reads errno to tell a taken name from a failure. In the fallback both names exist for a
  // moment between the link and the unlink.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(folder, from, folder, to, 0) != 0) return -1;
  ::unlinkat(folder, from, 0);
  return 0;
}

// Failures are not reported: the rename already stands by the time this runs.
void sync_folder(int folder) {
  // A held folder may be an O_PATH descriptor, which cannot be synced itself.
  Fd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable) ::fsync(readable.get());
}

// The link's target for replace_target, so a linked file stays linked; the path otherwise.
std::string written_path(const std::string& path, AtName at_name) {
  struct stat st {};
  if (at_name != AtName::replace_target || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return path;
  char resolved[PATH_MAX];
  // realpath follows a chain of links to its end, so with a link to a link both stay and only the
  // final file is replaced.
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

mode_t default_file_mode() {
  // umask() tells the old mask only while setting a new one, so 0 is set and the old value put
  // back at once. A mask of 022 gives 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Reached only from create, once the file exists, hence live from the start. The folder descriptor
// is borrowed, not owned: it must stay open until the file is published or discarded.
TemporaryFile::TemporaryFile(int folder, std::string folder_path, std::string name, Fd fd, Journal* journal,
                             Journal::Entry entry)
    : folder_(folder),
      folder_path_(std::move(folder_path)),
      name_(std::move(name)),
      fd_(std::move(fd)),
      journal_(journal),
      entry_(entry),
      live_(true) {}

// Clearing the other's live_ leaves one owner; otherwise the moved-from object's destructor would
// unlink the file and close its journal entry.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(other.folder_),
      folder_path_(std::move(other.folder_path_)),
      name_(std::move(other.name_)),
      fd_(std::move(other.fd_)),
      journal_(other.journal_),
      entry_(other.entry_),
      live_(std::exchange(other.live_, false)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    // The file held so far must go before its name and entry are overwritten, or nothing would
    // remove it.
    discard();
    folder_ = other.folder_;
    folder_path_ = std::move(other.folder_path_);
    name_ = std::move(other.name_);
    fd_ = std::move(other.fd_);
    journal_ = other.journal_;
    entry_ = other.entry_;
    live_ = std::exchange(other.live_, false);
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { discard(); }

Result<TemporaryFile, int> TemporaryFile::create(int folder, const std::string& folder_path, Journal* journal,
                                                 mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = next_temporary_name();
    Journal::Entry entry;
    if (journal) {
      entry = journal->temporary(paths::join(folder_path, name));
      // Without a working journal no file is made, as a killed run could leave one that no record
      // names.
      if (!journal->writable()) return EIO;
    }
    Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) return TemporaryFile(folder, folder_path, std::move(name), std::move(fd), journal, entry);
    const int error = errno;
    // The entry is withdrawn because this call made no file of that name. On EEXIST the name
    // belongs to something else, which a leftover entry would mark for removal at the next start.
    if (journal) journal->done(entry);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

std::string TemporaryFile::path() const { return paths::join(folder_path_, name_); }

// The order matters: mode and sync need the open descriptor, the close may still report a write
// error, and only a file that passed all three is renamed. Until the fchmod the file has the mode
// given to create, 0600 by default.
Written TemporaryFile::publish(const std::string& name, const WriteRules& rules) {
  if (!live_) return Written::failed;
  mode_t mode = rules.mode.value_or(0);
  if (!rules.mode) {
    struct stat old {};
    const bool replaced =
        ::fstatat(folder_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    // The mask drops the file type and keeps the permission and special bits: 0100640 becomes
    // 0640. A symbolic link at the name does not count as a replaced file, so its target's mode is
    // not taken.
    mode = replaced ? (old.st_mode & 07777) : default_file_mode();
  }
  bool ok = ::fchmod(fd_.get(), mode) == 0;
  // EINVAL means the file does not support syncing, which is not a lost write.
  if (ok && rules.sync && ::fsync(fd_.get()) != 0 && errno != EINVAL) ok = false;
  if (!fd_.close()) ok = false;
  Written end = Written::done;
  if (ok) {
    at_move_instant();
    const int renamed = rules.at_name == AtName::keep
                            ? rename_no_replace(folder_, name_.c_str(), name.c_str())
                            : ::renameat(folder_, name_.c_str(), folder_, name.c_str());
    if (renamed != 0) {
      ok = false;
      if (errno == EEXIST) end = Written::taken;
    }
  }
  if (!ok) {
    // The unlink and journal calls in discard may change errno, so the cause is kept across them.
    const int error = errno;
    discard();
    errno = error;
    return end == Written::taken ? end : Written::failed;
  }
  // After the rename the temporary name is no longer this object's, so the destructor must not
  // touch it. The journal entry is closed last, after any folder sync.
  live_ = false;
  if (rules.sync_folder) sync_folder(folder_);
  if (journal_) journal_->done(entry_);
  return Written::done;
}

void TemporaryFile::discard() {
  // Makes a second call harmless: the destructor runs this again after an explicit discard or a
  // publish.
  if (!live_) return;
  live_ = false;
  fd_.reset();
  ::unlinkat(folder_, name_.c_str(), 0);
  if (journal_) journal_->done(entry_);
}

Written write_file(const std::string& path, const std::function<Fill(int fd)>& fill,
                   const WriteRules& rules) {
  const std::string target = written_path(path, rules.at_name);
  const std::size_t slash = target.rfind('/');
  // "b" gives folder "." and name "b", "/b" gives "/" and "b", "/a/b" gives "/a" and "b".
  const std::string folder_path = slash == std::string::npos ? std::string(".")
                                  : slash == 0               ? std::string("/")
                                                             : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const Fd folder = open_folder(folder_path);
  if (!folder) return Written::failed;
  return write_file_in(folder.get(), folder_path == "/" ? std::string() : folder_path, name, fill, rules);
}

Written write_file_in(int folder, const std::string& folder_path, const std::string& name,
                      const std::function<Fill(int fd)>& fill, const WriteRules& rules) {
  struct stat st {};
  // A taken name is known before a byte is copied; the rename checks it again at the end.
  if (rules.at_name == AtName::keep && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return Written::taken;
  }
  auto temp = TemporaryFile::create(folder, folder_path, rules.journal);
  if (!temp) {
    errno = temp.error();
    return Written::failed;
  }
  switch (fill(temp.value().fd())) {
    case Fill::done:
      break;
    case Fill::unreadable:
      // The temporary is removed by its destructor on the way out.
      return Written::unreadable;
    case Fill::unwritable: {
      const int error = errno;
      // Discarded here rather than by the destructor, which would run after errno is restored and
      // could overwrite it.
      temp.value().discard();
      errno = error;
      return Written::failed;
    }
  }
  return temp.value().publish(name, rules);
}

bool replace_file(const std::string& path, std::string_view bytes, const WriteRules& rules) {
  return replace_file_with(
      path, [bytes](int fd) { return write_all(fd, bytes); }, rules);
}

bool replace_file_with(const std::string& path, const std::function<bool(int fd)>& write,
                       const WriteRules& rules) {
  const auto fill = [&write](int fd) { return write(fd) ? Fill::done : Fill::unwritable; };
  // A name kept under AtName::keep counts as false here, the same as a failure.
  return write_file(path, fill, rules) == Written::done;
}

// Starts at the source's current offset and does not rewind. Each pass writes just the n bytes
// read: 150000 bytes may come as 65536, 65536 and 18928, then a read of 0 ends the copy. A read
// interrupted by a signal is tried again, not taken as an error.
Fill copy_rest(int source, int out) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fill::unreadable;
    if (n == 0) return Fill::done;
    if (!write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return Fill::unwritable;
  }
}

}  // namespace vr
