#pragma once
// Acting on a file named by outside text (a result row, the store index, a saved list, the copy
// list) without ever following a link or leaving by "..":
// - reach() opens the path's folders one by one from "/" with O_NOFOLLOW | O_DIRECTORY and gives
//   the last folder's descriptor and the file's name in it; every act is then relative to that
//   descriptor (openat, fstatat, unlinkat, renameat), so a folder swapped for a link meanwhile is
//   never followed;
// - a FileIdentity is what was seen of a file (device, inode, size, modification and change
//   time); an act goes on only while the opened file still has it (open_unchanged).
// Errors are values that tell a link on the way from a file that is gone or changed.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/fd_io.h"
#include "common/result.h"

namespace vr {

// What was seen of a file: it is the same file, unchanged, while all five still agree. The change
// time moves with any write, rename, link or mode change, also one that puts the modification
// time back.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // st_mtim in nanoseconds
  std::int64_t changed_ns = 0;   // st_ctim in nanoseconds
  bool operator==(const FileIdentity&) const = default;
  // The same file (device and inode), changed or not.
  bool same_file(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};
FileIdentity identity_of(const struct stat& st);

enum class PathFault {
  bad_path,    // not absolute, or with an empty, "." or ".." component, or a NUL byte
  link,        // a symbolic link on the way or at the name itself
  missing,     // a folder on the way or the file is not there
  not_a_file,  // the name is a folder, FIFO, socket or device
  changed,     // not the file that was seen (another identity)
  failed,      // the system refused; `error` tells why
};

struct PathError {
  PathFault fault = PathFault::failed;
  std::string at;  // the path up to and with the component that failed (the link, the file)
  int error = 0;   // errno where the system refused
};

template <typename T>
using PathResult = Result<T, PathError>;

// The value of an act that has none.
struct Done {};

// Absolute, no empty, "." or ".." component, no trailing '/', no NUL byte.
bool plain_absolute_path(std::string_view path);

// A folder reached without links, and the last name of the path in it.
struct Place {
  Fd folder;  // an O_PATH descriptor
  std::string name;
  std::string path;  // the path it was reached by
};

// Opens every folder of the path from "/" without following a link; the last name is not looked
// at. bad_path, link (at: the link), missing, failed.
PathResult<Place> reach(const std::string& path);

// Opens the folder at path itself (every component a real folder), for use with openat.
PathResult<Fd> reach_folder(const std::string& path);

// A regular file opened at its reached place.
struct OpenedFile {
  Place place;
  Fd file;                // read-only; O_PATH (no reading) when the file may not be read
  bool readable = false;  // file can be read
  struct stat st {};      // fstat of the opened file
  FileIdentity identity() const { return identity_of(st); }
};

// Reaches the path and opens its regular file with O_NOFOLLOW, without blocking on a FIFO.
// link (a link at the name too), missing, not_a_file, failed.
PathResult<OpenedFile> open_reached(const std::string& path);
// The same, and changed when the opened file is not the one seen.
PathResult<OpenedFile> open_unchanged(const std::string& path, const FileIdentity& seen);

// Folders held open for a run of acts on many paths (a cleanup). A path through a held folder has
// each of its components checked again by one status call in its held parent (still a folder, not a
// link, the same device and inode) instead of being opened again; a component that fails the check
// is opened again from its parent as reach() opens it, so a link put on the way is refused as there.
// What was checked since the last next_turn() is not checked again (the two files of one step).
class HeldFolders {
 public:
  explicit HeldFolders(std::size_t limit = 64) : limit_(limit) {}

  // As reach(path) and open_reached(path); the place's folder is a descriptor of its own.
  PathResult<Place> reach(const std::string& path);
  PathResult<OpenedFile> open_reached(const std::string& path);

  // The next paths have every component checked again.
  void next_turn() { ++turn_; }
  std::size_t size() const { return held_.size(); }

 private:
  struct Held {
    Fd folder;  // O_PATH
    std::uint64_t device = 0, inode = 0;
    std::uint64_t checked = 0;  // the turn it was last checked in
  };
  // The folder held for prefix, named name in the folder parent: checked or opened.
  PathResult<int> step(int parent, const std::string& prefix, const std::string& name);

  std::size_t limit_;
  std::uint64_t turn_ = 1;
  Fd root_;
  std::unordered_map<std::string, Held> held_;  // by the folder's path
};

// The identity of the regular file at path, reached as above (nothing is opened but folders).
PathResult<FileIdentity> identify(const std::string& path);
// Done while the path still reaches the file seen, unchanged.
PathResult<Done> check_unchanged(const std::string& path, const FileIdentity& seen);

// The file may not be changed or deleted by anyone: no write bit in its mode, immutable or
// append-only (chattr), or the user may not write it. The same rule for root as for any user.
bool write_protected(const OpenedFile& opened);

}  // namespace vr
