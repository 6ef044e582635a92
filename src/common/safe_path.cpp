/*
 * Reaches files by walking from "/" through one folder descriptor after another, refusing links,
 * and compares what is found with an identity seen earlier. The free functions open the whole
 * chain anew for each path; HeldFolders keeps the chain and rechecks it once a turn. Both ways end
 * in a Place, from which open_at() opens the file relative to its folder. Failures travel back as
 * PathError values, with why_not() turning a failed open into a cause.
 */
#include "common/safe_path.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vr {
namespace {

// O_PATH needs no read permission on the folder itself, so folders that can only be passed through
// still work.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

PathError fault(PathFault what, std::string at, int error = 0) { return {what, std::move(at), error}; }

// Why name in folder could not be opened: a link, nothing there, something else, or errno.
PathError why_not(int folder, const std::string& name, const std::string& at, int error) {
  // The name is looked at again because the errno of the open is not enough: with O_DIRECTORY and
  // O_NOFOLLOW, a link and a plain file both give ENOTDIR.
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return fault(errno == ENOENT || errno == ENOTDIR ? PathFault::missing : PathFault::failed, at, errno);
  }
  // Tested before the next line, which would otherwise report a link as not_a_file, since its mode
  // is not that of a regular file.
  if (S_ISLNK(st.st_mode)) return fault(PathFault::link, at);
  if (error == ENOTDIR || error == ENXIO || !S_ISREG(st.st_mode)) return fault(PathFault::not_a_file, at);
  return fault(PathFault::failed, at, error);
}

// Opens each folder of the components [0, count) of path below "/".
PathResult<Fd> open_folders(std::string_view path, std::size_t end) {
  Fd folder(::open("/", kFolderFlags));
  if (!folder) return fault(PathFault::failed, "/", errno);
  std::size_t from = 1;
  while (from < end) {
    // For "/a/b/c.txt" with end 4 the loop opens "a" in "/", then "b" in "a", and stops at from 5.
    // With end 0 only "/" is opened.
    std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos || slash > end) slash = end;
    const std::string name(path.substr(from, slash - from));
    const std::string at(path.substr(0, slash));
    Fd next(::openat(folder.get(), name.c_str(), kFolderFlags));
    if (!next) {
      // Saved at once, since the calls made for the report may set errno again.
      const int error = errno;
      PathError why = why_not(folder.get(), name, at, error);
      if (why.fault == PathFault::not_a_file) why.fault = PathFault::missing;  // a file where a folder was
      return why;
    }
    folder = std::move(next);
    from = slash + 1;
  }
  return folder;
}

}  // namespace

FileIdentity identity_of(const struct stat& st) {
  // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become 2000000005.
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool plain_absolute_path(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t from = 1;
  // In "/a//b" the second part starts at 3, where the next slash stands, so it is empty and the
  // path is refused. After the last part from is size + 1, which ends the loop.
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(from, slash - from);
    if (part.empty() || part == "." || part == "..") return false;
    from = slash + 1;
  }
  return true;
}

PathResult<Place> reach(const std::string& path) {
  if (!plain_absolute_path(path)) return fault(PathFault::bad_path, path);
  const std::size_t last = path.rfind('/');
  // For "/a/b/c.txt" last is 4: the folders "a" and "b" are opened and "c.txt" becomes the name,
  // whether or not it exists.
  auto folder = open_folders(path, last);
  if (!folder) return folder.error();
  return Place{std::move(folder.value()), path.substr(last + 1), path};
}

PathResult<Fd> reach_folder(const std::string& path) {
  // The root is handled apart because plain_absolute_path() refuses it. For other paths the end is
  // the full size, so the last name has to be a folder too.
  if (path == "/") return open_folders(path, 0);
  if (!plain_absolute_path(path)) return fault(PathFault::bad_path, path);
  return open_folders(path, path.size());
}

namespace {

// The regular file at the reached place opened; path for the errors.
PathResult<OpenedFile> open_at(Place place, const std::string& path) {
  OpenedFile opened;
  opened.place = std::move(place);
  const int dir = opened.place.folder.get();
  const char* name = opened.place.name.c_str();
  // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
  // from becoming the controlling one; both kinds are turned away below by their mode.
  opened.file.reset(::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  opened.readable = opened.file.valid();
  // A file that may not be read can still be looked at (and deleted): its identity is enough.
  if (!opened.file && errno == EACCES)
    opened.file.reset(::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.file) return why_not(dir, opened.place.name, path, errno);
  // The status is taken from the descriptor, not the name, so it describes the very file that was
  // opened even if the name is replaced meanwhile.
  if (::fstat(opened.file.get(), &opened.st) != 0) return fault(PathFault::failed, path, errno);
  // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so after the second open a link
  // shows only in the mode.
  if (S_ISLNK(opened.st.st_mode)) return fault(PathFault::link, path);
  if (!S_ISREG(opened.st.st_mode)) return fault(PathFault::not_a_file, path);
  // O_NONBLOCK has served its purpose once the file is known to be regular. An O_PATH descriptor
  // is left out, as it does not accept F_SETFL.
  if (opened.readable) {
    const int fl = ::fcntl(opened.file.get(), F_GETFL);
    if (fl < 0 || ::fcntl(opened.file.get(), F_SETFL, fl & ~O_NONBLOCK) != 0) {
      return fault(PathFault::failed, path, errno);
    }
  }
  return opened;
}

}  // namespace

PathResult<OpenedFile> open_reached(const std::string& path) {
  auto place = reach(path);
  if (!place) return place.error();
  return open_at(std::move(place.value()), path);
}

PathResult<int> HeldFolders::step(int parent, const std::string& prefix, const std::string& name) {
  // The descriptor returned belongs to held_ and is good only until its entry is erased or the map
  // is cleared.
  if (const auto it = held_.find(prefix); it != held_.end()) {
    Held& held = it->second;
    // Paths are walked from the top, so a folder checked in this turn had its parents checked in
    // this turn as well.
    if (held.checked == turn_) return held.folder.get();
    struct stat st {};
    // The name must still lead to the folder held: a renamed folder with a new one in its place
    // has another inode and fails here.
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_dev) == held.device &&
        static_cast<std::uint64_t>(st.st_ino) == held.inode) {
      held.checked = turn_;
      return held.folder.get();
    }
    held_.erase(it);  // another folder, a link or nothing now stands there: opened again below
  }
  Fd next(::openat(parent, name.c_str(), kFolderFlags));
  struct stat st {};
  if (!next || ::fstat(next.get(), &st) != 0) {
    PathError why = why_not(parent, name, prefix, errno);
    if (why.fault == PathFault::not_a_file) why.fault = PathFault::missing;  // a file where a folder was
    return why;
  }
  // Stamped with the present turn, so a second path through this folder in the same turn needs no
  // status call.
  Held& held = held_[prefix];
  held = Held{std::move(next), static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
              turn_};
  return held.folder.get();
}

PathResult<Place> HeldFolders::reach(const std::string& path) {
  if (!plain_absolute_path(path)) return fault(PathFault::bad_path, path);
  // Cleared only before a walk, never during one, because each step uses the descriptor of its
  // parent from the map. The count can therefore pass the limit by the depth of one path.
  if (held_.size() >= limit_) held_.clear();
  if (!root_) {
    root_.reset(::open("/", kFolderFlags));
    if (!root_) return fault(PathFault::failed, "/", errno);
  }
  const std::size_t last = path.rfind('/');
  int folder = root_.get();
  for (std::size_t from = 1; from < last;) {
    std::size_t slash = path.find('/', from);
    if (slash > last) slash = last;
    auto next = step(folder, path.substr(0, slash), path.substr(from, slash - from));
    if (!next) return next.error();
    folder = next.value();
    from = slash + 1;
  }
  // The caller gets a duplicate, so its Place stays usable after the held descriptor is dropped.
  Fd own(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!own) return fault(PathFault::failed, path.substr(0, std::max<std::size_t>(last, 1)), errno);
  return Place{std::move(own), path.substr(last + 1), path};
}

PathResult<OpenedFile> HeldFolders::open_reached(const std::string& path) {
  auto place = reach(path);
  if (!place) return place.error();
  return open_at(std::move(place.value()), path);
}

PathResult<OpenedFile> open_unchanged(const std::string& path, const FileIdentity& seen) {
  auto opened = open_reached(path);
  // Compared after opening, so the identity checked is that of the descriptor handed back and not
  // of whatever the name leads to later.
  if (opened && opened.value().identity() != seen) return fault(PathFault::changed, path);
  return opened;
}

PathResult<FileIdentity> identify(const std::string& path) {
  auto place = reach(path);
  if (!place) return place.error();
  struct stat st {};
  const int dir = place.value().folder.get();
  const std::string& name = place.value().name;
  // The file itself is not opened, so this also works for one that may not be read.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return why_not(dir, name, path, errno);
  if (S_ISLNK(st.st_mode)) return fault(PathFault::link, path);
  if (!S_ISREG(st.st_mode)) return fault(PathFault::not_a_file, path);
  return identity_of(st);
}

PathResult<Done> check_unchanged(const std::string& path, const FileIdentity& seen) {
  const auto now = identify(path);
  if (!now) return now.error();
  if (now.value() != seen) return fault(PathFault::changed, path);
  return Done{};
}

bool write_protected(const OpenedFile& opened) {
  // The mode is tested first because the access check at the end lets root write even to a file of
  // mode 0444.
  if ((opened.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  int attributes = 0;
  // An O_PATH descriptor cannot take this ioctl, and some file systems do not support it; in both
  // cases the access check decides.
  if (opened.readable && ::ioctl(opened.file.get(), FS_IOC_GETFLAGS, &attributes) == 0 &&
      (attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
    return true;
  }
  // Any failure counts as protected, be it missing permission, a read-only file system or a name
  // that is gone.
  return ::faccessat(opened.place.folder.get(), opened.place.name.c_str(), W_OK, 0) != 0;
}

}  // namespace vr
