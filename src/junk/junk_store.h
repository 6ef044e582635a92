#pragma once
// The junk store: numbered stored copies of the junk files that scans removed, in the folder
// <work directory>/Restored, and the index Restored.dll, whose line k (from 0) holds the source
// path of stored copy k. Lines are only appended; an empty line stands for a number that has
// no source path (a copy that was already there when the line was due, so alignment is kept).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vr::junk {

// One listed stored copy.
struct StoreEntry {
  std::size_t number = 0;   // copy number k
  std::string source_path;  // line k of the index
  std::string name;         // the source path's part after the last '/'
  bool operator==(const StoreEntry&) const = default;
};

enum class RestoreResult { restored, declined, failed };

// File name of stored copy k: k in decimal with at least four digits ("0000", "0042", "12345").
std::string copy_name(std::size_t k);

class JunkStore {
 public:
  // The store of the work directory; the folder itself is made at start-up, never here.
  explicit JunkStore(const std::string& work_directory);

  const std::string& folder() const { return folder_; }
  const std::string& index_path() const { return index_; }
  // Full path of stored copy k.
  std::string copy_path(std::size_t k) const;

  // Moves the regular file folder/name into the store: stored copy, then index line, then the
  // delete; nothing while the store folder is a link. True when the junk file was removed and indexed (the
  // caller counts it); false leaves the junk file, the store and the index as they were. CopyError from
  // copy_file propagates.
  bool deposit(const std::string& folder, const std::string& name);

  // Index lines with a source path whose stored copy exists, in index order.
  std::vector<StoreEntry> list_entries() const;
  // The index exists and the store folder holds more than one file.
  bool has_entries() const;
  // The store folder holds more than one file (more than the index).
  bool has_copies() const;
  // The store folder holds a file (the index or a copy).
  bool holds_files() const;
  // The store folder is a folder itself, not a link: deposits and restores refuse otherwise.
  bool folder_is_real() const;
  // The index exists with a size above 0.
  bool index_usable() const;

  // Copies stored copy k back to path and then deletes it; confirm is asked only when something
  // is at path, and a confirmed replacement happens only once the new file is complete. The
  // path's folder is reached without links: a link or ".." on the way, or a folder that is gone,
  // raises CopyError for the path, as does a copy back that fails; the stored copy stays.
  RestoreResult restore_entry(std::size_t k, const std::string& path, const std::function<bool()>& confirm);
  // Deletes stored copy k; its index line stays.
  void erase_entry(std::size_t k);
  // Deletes the index; stored copies stay where they are.
  void drop_index();

 private:
  std::string work_dir_;
  std::string folder_;
  std::string index_;
};

}  // namespace vr::junk
