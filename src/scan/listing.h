#pragma once
// Listing one folder as the walk sees it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vr::scan {

struct ListingEntry {
  std::string name;        // as the file system gives its bytes
  bool is_folder = false;  // a real folder (never a link to one)
  // The text the listing sorts by: "[name]" for a folder, the name for a file.
  std::string sort_text() const { return is_folder ? "[" + name + "]" : name; }
  bool operator==(const ListingEntry&) const = default;
};

// The regular files and real folders of the folder, dot-files included, without "." and "..".
// Entries are not followed: links, FIFOs, sockets and devices are left out, and so is a subfolder
// on a kernel virtual file system. Sorted case-insensitively by sort_text(), ties by bytes.
// An unreadable or missing folder, or one on a virtual file system, gives nothing.
std::vector<ListingEntry> list_folder(const std::string& folder);

// A listed entry with the identity it had when listed (for a folder: what an opening of it must
// find, so a folder swapped meanwhile is noticed).
struct FoundEntry {
  ListingEntry entry;
  dev_t device = 0;
  ino_t inode = 0;
};
// The same listing of a folder held open (the descriptor stays the caller's); names are taken
// relative to it, never through a path.
std::vector<FoundEntry> list_open_folder(int folder_fd);
// The same for a subfolder just opened (its descriptor not read yet) whose parent listed it on
// that device: the parent's listing has left out a subfolder that starts a virtual file system.
std::vector<FoundEntry> list_fresh_subfolder(int folder_fd, dev_t device);

// True when the path lies on a kernel virtual file system (proc, sysfs, devtmpfs, devpts,
// cgroup, cgroup2, debugfs, tracefs, securityfs, pstore, bpf); false also when it cannot be read.
bool on_virtual_file_system(const std::string& path);

}  // namespace vr::scan
