#pragma once
// The files of one search: one entry per distinct path text of the file list, with the positions
// at which the text is listed and what stat() told about it. The stages pass groups of entries.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/packed_lines.h"
#include "common/safe_path.h"

namespace vr::search {

// Index of an entry of the file table.
using FileId = std::uint32_t;
// A list position (line number from 0) of the file list.
using Position = std::uint32_t;

struct FileEntry {
  std::int64_t size = 0;      // entry size when it exists, else 0
  std::int64_t modified = 0;  // st_mtim in nanoseconds
  std::int64_t changed = 0;   // st_ctim in nanoseconds
  std::uint64_t inode = 0;    // with the device: two paths naming one file share them
  Position first = 0;         // first position at which the path is listed
  std::uint32_t listed = 0;   // how many times it is listed
  std::uint32_t repeat = 0;   // slot in FileTable::repeats when listed more than once
  std::uint16_t device = 0;   // index into FileTable::devices
  bool exists = false;        // an absolute path of an entry that is not a folder
  bool regular = false;       // a regular file (links followed)
};

struct FileTable {
  const PackedLines* lines = nullptr;          // the file list (must outlive the table)
  std::vector<FileEntry> files;                // ordered by first position
  std::vector<std::vector<Position>> repeats;  // all positions of repeated paths
  std::vector<std::uint64_t> devices;          // st_dev of the files' devices
  std::vector<FileId> folder_starts;           // entries whose folder is not the one before's
  std::size_t existing_lines = 0;              // lines whose file exists

  std::string_view path(FileId id) const { return (*lines)[files[id].first]; }
  const char* c_path(FileId id) const { return lines->c_str(files[id].first); }
  std::uint64_t device(FileId id) const { return devices.empty() ? 0 : devices[files[id].device]; }
  // Every position of the path, ascending.
  std::span<const Position> positions(FileId id) const {
    const FileEntry& f = files[id];
    if (f.listed > 1) return repeats[f.repeat];
    return {&f.first, 1};
  }
  // What stat() told of the file, for acts on its row later.
  FileIdentity identity(FileId id) const {
    const FileEntry& f = files[id];
    return {device(id), f.inode, f.size, f.modified, f.changed};
  }
  bool same_file(FileId a, FileId b) const {
    return files[a].device == files[b].device && files[a].inode == files[b].inode;
  }
};

// Entries of the file table, ascending (so in order of first position).
using Group = std::vector<FileId>;

}  // namespace vr::search
