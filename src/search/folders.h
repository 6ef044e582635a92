#pragma once
// Files looked up by their name in their folder rather than by their whole path: a stage that
// goes through the files in the order of the list keeps the folder of the last one open; a
// stage that goes group by group holds the folders of the files it opens.

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/file_table.h"

namespace vr::search {

// The folder of the path looked up last, open, so that a path in the same folder is looked up by
// its name alone (paths of a file list come folder by folder). Its parent is held too: the next
// folder, mostly a sibling or a subfolder, is opened by its name in the parent.
class LastFolder {
 public:
  LastFolder() = default;
  ~LastFolder();
  LastFolder(const LastFolder&) = delete;
  LastFolder& operator=(const LastFolder&) = delete;

  // stat() of the entry's absolute path, links followed.
  int stat(const FileTable& table, FileId id, struct stat& st);

 private:
  void enter(std::string_view folder);

  std::string folder_;
  int fd_ = -1;
  std::string parent_;  // the parent of folder_ when parent_fd_ is open
  int parent_fd_ = -1;
};

// Descriptors a stage may hold for one purpose (the folders it looks files up in, or the files
// it keeps open between reads): half of the descriptor limit left after a reserve for the rest
// of the program, at most 16,384.
int descriptor_room();

// The folder of an absolute path (empty for "/name").
std::string_view folder_of(std::string_view path);

// The folders of the files opened, held while the stage runs (the members of a group of equal
// size lie in many folders), one for each run of table entries in one folder (folder_starts).
// Held while the descriptor limit leaves room; beyond that, or when the folder or the file cannot
// be opened in it, the file is opened by its whole path.
class FolderFds {
 public:
  explicit FolderFds(const FileTable& table);
  ~FolderFds();
  FolderFds(const FolderFds&) = delete;
  FolderFds& operator=(const FolderFds&) = delete;

  // open(path(id), flags) for an absolute path; -1 when it fails.
  int open(FileId id, int flags);
  // Where open() looks the file up first: its folder held open and its name there, or AT_FDCWD
  // and the whole path.
  std::pair<int, const char*> where(FileId id);

 private:
  int folder_fd(FileId id, std::size_t slash);

  const FileTable& table_;
  std::unique_ptr<std::atomic<int>[]> fds_;  // per run: unopened, -1 (not held) or the folder
  std::atomic<int> room_;                    // folders that may still be held
};

}  // namespace vr::search
