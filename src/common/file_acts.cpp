#include "common/file_acts.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/paths.h"
#include "common/temporary_files.h"

namespace vr {
namespace {

constexpr int kNameAttempts = 100;

std::function<void()>& before_move() {
  static std::function<void()> hook;
  return hook;
}

ActError act_error(ActFault fault, int error = 0) { return {fault, error}; }

std::optional<FileIdentity> identity_now(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return identity_of(st);
}

std::optional<struct stat> stat_at(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

// The opened file has not changed since it was opened (its change time included).
bool untouched(const OpenedFile& file) {
  const auto now = identity_now(file.file.get());
  return now && *now == file.identity();
}

// The name of the folder holds the opened file, unchanged but for the change time.
bool holds_opened(int folder, const std::string& name, const OpenedFile& file) {
  const auto st = stat_at(folder, name);
  if (!st || !S_ISREG(st->st_mode)) return false;
  const auto now = identity_now(file.file.get());
  return identity_of(*st).same_file(file.identity()) && now && same_content_stamp(*now, file.identity());
}

std::string folder_path_of(const OpenedFile& file) { return paths::parent(file.place.path); }

// A new name in the copy's folder for the opened kept file itself, not for what its path names.
int link_opened(const OpenedFile& kept, int folder, const std::string& name) {
  if (::linkat(kept.file.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  // Without the right to link a descriptor, its /proc name links the same file.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(kept.file.get());
  return ::linkat(AT_FDCWD, by_descriptor.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// A file made under a temporary name in the copy's folder, as the journal knows it.
struct Made {
  std::string name;
  Journal::Entry entry;
};

// Makes the new file under a fresh temporary name with make(folder, name), which returns 0 or
// -1 and errno (EEXIST: the name is taken, another is tried).
template <typename Make>
Result<Made, ActError> make_beside(const OpenedFile& copy, Journal* journal, Make make) {
  const int folder = copy.place.folder.get();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    Made made{next_temporary_name(), {}};
    if (journal) {
      made.entry = journal->temporary(paths::join(folder_path_of(copy), made.name));
      if (!journal->writable()) return act_error(ActFault::failed, EIO);
    }
    if (make(folder, made.name) == 0) return made;
    const int error = errno;
    if (journal) journal->done(made.entry);
    if (error != EEXIST) return act_error(ActFault::failed, error);
  }
  return act_error(ActFault::failed, EEXIST);
}

// Exchanges the file made with the copy, checks that the copy came out (and that the kept file
// did not change meanwhile), then removes the copy; otherwise exchanges back. The made file is
// removed on any failure.
ActResult exchange_with_copy(const OpenedFile& copy, const OpenedFile& kept, const Made& made,
                             Journal* journal, const ActLog& log) {
  const int folder = copy.place.folder.get();
  const char* name = copy.place.name.c_str();
  const char* temp = made.name.c_str();
  const auto finish = [&](Journal::Entry exchange) {
    if (journal) {
      journal->done(exchange);
      journal->done(made.entry);
    }
  };
  const auto made_st = stat_at(folder, made.name);
  if (!made_st) return act_error(ActFault::failed, errno);
  Journal::Entry exchange;
  if (journal) {
    exchange = journal->exchange(paths::join(folder_path_of(copy), made.name), copy.place.path,
                                 identity_of(*made_st), log.path, log.line);
    if (!journal->writable()) {
      ::unlinkat(folder, temp, 0);
      finish(exchange);
      return act_error(ActFault::failed, EIO);
    }
  }
  if (!untouched(copy)) {
    ::unlinkat(folder, temp, 0);
    finish(exchange);
    return act_error(ActFault::changed);
  }
  at_move_instant();
  if (::renameat2(folder, temp, folder, name, RENAME_EXCHANGE) != 0) {
    const int error = errno;
    ::unlinkat(folder, temp, 0);
    finish(exchange);
    return act_error(error == ENOENT ? ActFault::gone : ActFault::failed, error);
  }
  const auto kept_now = identity_now(kept.file.get());
  if (!holds_opened(folder, made.name, copy) || !kept_now ||
      !same_content_stamp(*kept_now, kept.identity())) {
    // Another file stood at the name, or a file changed: everything goes back as it was.
    ::renameat2(folder, temp, folder, name, RENAME_EXCHANGE);
    ::unlinkat(folder, temp, 0);
    finish(exchange);
    return act_error(ActFault::changed);
  }
  ::unlinkat(folder, temp, 0);
  finish(exchange);
  return Done{};
}

}  // namespace

void set_before_move(std::function<void()> hook) { before_move() = std::move(hook); }

void at_move_instant() {
  if (before_move()) before_move()();
}

bool same_content_stamp(const FileIdentity& now, const FileIdentity& opened) {
  return now.same_file(opened) && now.size == opened.size && now.modified_ns == opened.modified_ns;
}

ActResult remove_for_good(const OpenedFile& file, Journal* journal, const ActLog& log) {
  const int folder = file.place.folder.get();
  const std::string& name = file.place.name;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string aside = next_temporary_name();
    Journal::Entry entry;
    if (journal) {
      entry = journal->aside(paths::join(folder_path_of(file), aside), file.place.path, file.identity(),
                             log.path, log.line);
      if (!journal->writable()) return act_error(ActFault::failed, EIO);
    }
    const auto finish = [&] {
      if (journal) journal->done(entry);
    };
    if (!untouched(file)) {
      finish();
      return act_error(ActFault::changed);
    }
    at_move_instant();
    if (::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
      const int error = errno;
      finish();
      if (error == EEXIST) continue;
      if (error == ENOENT) return act_error(ActFault::gone);
      return act_error(ActFault::failed, error);
    }
    if (!holds_opened(folder, aside, file)) {
      // The name held another file: it goes back.
      ::renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
      finish();
      return act_error(ActFault::changed);
    }
    if (::unlinkat(folder, aside.c_str(), 0) != 0) {
      const int error = errno;
      ::renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
      finish();
      return act_error(ActFault::failed, error);
    }
    finish();
    return Done{};
  }
  return act_error(ActFault::failed, EEXIST);
}

ActResult replace_by_link(const OpenedFile& copy, const OpenedFile& kept, Journal* journal,
                          const ActLog& log) {
  if (copy.st.st_dev != kept.st.st_dev) return act_error(ActFault::other_device, EXDEV);
  auto made = make_beside(copy, journal, [&kept](int folder, const std::string& name) {
    return link_opened(kept, folder, name);
  });
  if (!made) {
    if (made.error().error == EXDEV) return act_error(ActFault::other_device, EXDEV);
    return made.error();
  }
  return exchange_with_copy(copy, kept, made.value(), journal, log);
}

namespace {

// A clone of the kept file's blocks at name in folder, looking like the copy it replaces (mode,
// owner, times), synced; -1 and errno when it cannot be made (what was made is removed).
int make_clone(const OpenedFile& copy, const OpenedFile& kept, int folder, const std::string& name) {
  Fd clone(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!clone) return -1;
  const timespec times[2] = {copy.st.st_atim, copy.st.st_mtim};
  bool made = ::ioctl(clone.get(), FICLONE, kept.file.get()) == 0;
  int error = errno;
  if (made) {
    ::fchmod(clone.get(), copy.st.st_mode & 07777);
    if (::fchown(clone.get(), copy.st.st_uid, copy.st.st_gid) != 0) {
      // Only the owner's own files keep their owner; the mode and times still hold.
    }
    made = ::futimens(clone.get(), times) == 0 && ::fsync(clone.get()) == 0;
    error = errno;
  }
  made = clone.close() && made;
  if (!made) {
    ::unlinkat(folder, name.c_str(), 0);
    errno = error == EEXIST ? EIO : error;  // EEXIST would be taken for a taken name
    return -1;
  }
  return 0;
}

ActError clone_error(const ActError& error) {
  const int e = error.error;
  if (e == EOPNOTSUPP || e == ENOTTY || e == EINVAL || e == EXDEV || e == ENOSYS) {
    return act_error(e == EXDEV ? ActFault::other_device : ActFault::no_sharing, e);
  }
  return error;
}

}  // namespace

ActResult replace_by_clone(const OpenedFile& copy, const OpenedFile& kept, Journal* journal,
                           const ActLog& log) {
  if (!kept.readable) return act_error(ActFault::unreadable, EACCES);
  auto made = make_beside(copy, journal, [&](int folder, const std::string& name) {
    return make_clone(copy, kept, folder, name);
  });
  if (!made) return clone_error(made.error());
  return exchange_with_copy(copy, kept, made.value(), journal, log);
}

namespace {

// A copy of the linked file's bytes at name in folder, with the look, synced; -1 and errno when
// it cannot be made (what was made is removed).
int make_copy(const OpenedFile& linked, const FileLook& look, int folder, const std::string& name) {
  Fd copy(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!copy) return -1;
  bool made = true;
  int error = 0;
  char block[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(linked.file.get(), block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      made = got == 0;
      error = errno;
      break;
    }
    if (!write_all(copy.get(), std::string_view(block, static_cast<std::size_t>(got)))) {
      made = false;
      error = errno;
      break;
    }
    at += got;
  }
  if (made) {
    ::fchmod(copy.get(), look.mode & 07777);
    if (::fchown(copy.get(), look.uid, look.gid) != 0) {
      // Only the owner's own files keep their owner; the mode and times still hold.
    }
    const timespec times[2] = {look.atime, look.mtime};
    made = ::futimens(copy.get(), times) == 0 && ::fsync(copy.get()) == 0;
    error = errno;
  }
  made = copy.close() && made;
  if (!made) {
    ::unlinkat(folder, name.c_str(), 0);
    errno = error == EEXIST || error == 0 ? EIO : error;
    return -1;
  }
  return 0;
}

}  // namespace

ActResult make_independent(const OpenedFile& linked, const FileLook& look, Journal* journal,
                           const ActLog& log) {
  if (!linked.readable) return act_error(ActFault::unreadable, EACCES);
  auto made = make_beside(linked, journal, [&](int folder, const std::string& name) {
    return make_copy(linked, look, folder, name);
  });
  if (!made) return made.error();
  return exchange_with_copy(linked, linked, made.value(), journal, log);
}

ActResult try_clone(const OpenedFile& copy, const OpenedFile& kept, Journal* journal) {
  if (!kept.readable) return act_error(ActFault::unreadable, EACCES);
  auto made = make_beside(copy, journal, [&](int folder, const std::string& name) {
    return make_clone(copy, kept, folder, name);
  });
  if (!made) return clone_error(made.error());
  ::unlinkat(copy.place.folder.get(), made.value().name.c_str(), 0);
  if (journal) journal->done(made.value().entry);
  return Done{};
}

}  // namespace vr
