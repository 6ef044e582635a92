#pragma once
// The folders of a search as they nest on disk: every folder that holds a file of the file list or
// a copy, with what lies in it (its copies, the other files of the list) and what lies in it with
// every subfolder. The treemap and the finding of folders that are copies stand on it. Standard
// C++ only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/packed_lines.h"

namespace vr::overview {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A file of a group of copies, as the results hold it.
struct CopyFile {
  std::string_view path;  // absolute; read while the tree is built, not kept
  std::uint32_t group = 0;
  std::int64_t bytes = 0;  // its size as the search saw it
  std::optional<std::int64_t> modified_ns;
  bool extra = false;         // a copy the keep rule would take away
  std::uint32_t row = kNone;  // its record in the results
};

// A copy in its folder.
struct TreeFile {
  std::uint32_t folder = kNone;
  std::uint32_t group = 0;
  std::uint32_t row = kNone;
  std::uint32_t name_at = 0, name_size = 0;  // in the tree's names
  std::int64_t bytes = 0;
  std::optional<std::int64_t> modified_ns;
  bool extra = false;
};

struct Folder {
  std::uint32_t name_at = 0, name_size = 0;  // in the tree's names; "/" has an empty name
  std::uint32_t parent = kNone;
  std::uint32_t first_child = kNone, next_sibling = kNone;
  std::uint32_t depth = 0;                      // "/" is 0
  std::uint32_t copies_at = 0, copies_end = 0;  // its own copies among the tree's copies
  // Its own files.
  std::uint64_t own_others = 0;  // files of the list that are no copy, each counted once
  std::uint64_t own_extra_files = 0;
  std::int64_t own_extra_bytes = 0;
  // With every subfolder.
  std::uint64_t files = 0;   // copies and other files of the list
  std::uint64_t others = 0;  // files that are no copy
  std::uint64_t copies = 0;
  std::uint64_t extra_files = 0;
  std::int64_t extra_bytes = 0;
  std::int64_t copy_bytes = 0;      // the sizes of its copies, extra or not
  std::uint32_t first_row = kNone;  // the earliest record among its copies
  // It holds a copy that the file list does not name, so what else it holds is not known.
  bool unknown = false;

  std::uint32_t own_copies() const { return copies_end - copies_at; }
};

class FolderTree {
 public:
  // The folders of the listed files and of the copies (lines that are no absolute path are passed
  // over; a path listed twice counts once). has_list: the listed files are the search's file list,
  // so a folder's files are known; without it every folder with a copy is unknown.
  FolderTree(const PackedLines& listed, std::span<const CopyFile> copies, bool has_list = true);

  static constexpr std::uint32_t kRoot = 0;  // "/"

  const std::vector<Folder>& folders() const { return folders_; }
  const Folder& folder(std::uint32_t k) const { return folders_[k]; }
  std::size_t size() const { return folders_.size(); }
  bool has_list() const { return has_list_; }

  std::string_view name(const Folder& f) const { return {names_.data() + f.name_at, f.name_size}; }
  std::string_view name(const TreeFile& f) const { return {names_.data() + f.name_at, f.name_size}; }
  // The folder's absolute path ("/" for the root).
  std::string path(std::uint32_t k) const;
  // The path of a copy.
  std::string path(const TreeFile& f) const;
  // The folder at the absolute path; none when the tree has no such folder.
  std::optional<std::uint32_t> find(std::string_view folder_path) const;

  // Its own copies.
  std::span<const TreeFile> copies_in(std::uint32_t k) const {
    return {files_.data() + folders_[k].copies_at, folders_[k].copies_end - folders_[k].copies_at};
  }
  const std::vector<TreeFile>& copies() const { return files_; }

  // The deepest folder that holds every copy: from "/" down while a folder has no copy of its
  // own and one subfolder.
  std::uint32_t top() const;
  // The folder is the ancestor or lies within it (at any depth).
  bool within(std::uint32_t k, std::uint32_t ancestor) const;

 private:
  struct Index;  // folder paths (views of the inputs) to folders, while the tree is built
  std::uint32_t add_folder(std::string_view folder_path, Index& index);
  std::uint32_t add_child(std::uint32_t parent, std::string_view name);
  std::uint32_t add_name(std::string_view name);
  void count_listed(const PackedLines& listed, std::span<const CopyFile> copies, Index& index);
  void add_up();

  std::vector<Folder> folders_;
  std::vector<TreeFile> files_;
  std::string names_;
  bool has_list_ = true;
};

}  // namespace vr::overview
