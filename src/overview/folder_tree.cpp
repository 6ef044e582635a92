/*
 * Builds the folder tree from the copies and the file list in the constructor, then answers
 * lookups on it. The copies go in first: each folder gets one contiguous range of files_, sorted
 * by name, so the lines of the list can then be matched against that range by binary search. The
 * totals are added up last, from the newest folder back to the root. The path index lives only
 * while the tree is built and holds views of the inputs. Afterwards a path is put together from
 * the parent links and the names in names_.
 */
#include "overview/folder_tree.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace vr::overview {

// Folder paths to folders, open addressing: a lookup touches one slot (a tree of 100,000 folders
// looks up a folder for every copy and for every folder of the file list).
struct FolderTree::Index {
  // A slot is empty while its folder is kNone. The path is a view, so the text it points to must
  // outlive the index.
  struct Slot {
    std::size_t hash = 0;
    std::string_view path;
    std::uint32_t folder = kNone;
  };
  // The number of slots must be a power of two, because find and place wrap with a mask of size -
  // 1. Doubling in add keeps it so.
  std::vector<Slot> slots = std::vector<Slot>(1024);
  std::size_t used = 0;

  // Probes onward from the hash's slot and stops at the first empty one, which exists because add
  // keeps at least half the slots empty. The pointer returned points into slots and is stale after
  // the next add.
  std::uint32_t* find(std::string_view path, std::size_t hash) {
    for (std::size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
      Slot& s = slots[i];
      if (s.folder == kNone) return nullptr;
      if (s.hash == hash && s.path == path) return &s.folder;
    }
  }
  void add(std::string_view path, std::size_t hash, std::uint32_t folder) {
    // Grows before the table would be more than half full: 1024 slots take 512 paths, and the
    // 513th (2 * 513 = 1026) doubles them to 2048. Slots depend on the mask, so the old entries
    // are placed anew.
    if (2 * (used + 1) > slots.size()) {
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      for (const Slot& s : old) {
        if (s.folder != kNone) place(s);
      }
    }
    place(Slot{hash, path, folder});
    ++used;
  }
  // Does not look for an equal path, so a path may be added only after find returned null for it.
  void place(const Slot& slot) {
    std::size_t i = slot.hash & (slots.size() - 1);
    while (slots[i].folder != kNone) i = (i + 1) & (slots.size() - 1);
    slots[i] = slot;
  }
};

namespace {

// An absolute path of a file: '/' first, and a name after the last '/'.
bool file_path(std::string_view path) { return path.size() > 1 && path.front() == '/' && path.back() != '/'; }

// Where the last '/' stands (the path holds one).
std::size_t last_slash(std::string_view path) {
  return static_cast<std::size_t>(static_cast<const char*>(::memrchr(path.data(), '/', path.size())) -
                                  path.data());
}

std::size_t hash_of(std::string_view path) { return std::hash<std::string_view>()(path); }

}  // namespace

FolderTree::FolderTree(const PackedLines& listed, std::span<const CopyFile> copies, bool has_list)
    : has_list_(has_list) {
  Index index;
  // The root has to be folder 0 (kRoot). It is indexed under the empty path because a folder path
  // is cut before its last '/': "/a.txt" gives "", "/a/b.txt" gives "/a".
  folders_.emplace_back();
  index.add(std::string_view(), hash_of(std::string_view()), kRoot);

  // The copies in their folders, by name.
  std::vector<std::uint32_t> folder_of(copies.size(), kNone);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::string_view path = copies[i].path;
    if (file_path(path)) folder_of[i] = add_folder(path.substr(0, last_slash(path)), index);
  }
  // A counting sort by folder. With 0, 2 and 1 copies in folders 0, 1 and 2, starts holds 0, 0, 2,
  // 1 and after the sums 0, 0, 2, 3: the ranges begin at 0, 0 and 2, and the last entry is the
  // total.
  std::vector<std::uint32_t> starts(folders_.size() + 1, 0);
  for (std::uint32_t f : folder_of) {
    if (f != kNone) ++starts[f + 1];
  }
  for (std::size_t f = 0; f < folders_.size(); ++f) {
    starts[f + 1] += starts[f];
    // copies_end starts at the beginning of the range and serves as the write position below, so
    // it ends up one past the folder's last copy.
    folders_[f].copies_at = folders_[f].copies_end = starts[f];
  }
  files_.resize(starts.back());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::uint32_t f = folder_of[i];
    if (f == kNone) continue;
    const CopyFile& c = copies[i];
    const std::string_view file_name = c.path.substr(last_slash(c.path) + 1);
    files_[folders_[f].copies_end++] = TreeFile{
        f,       c.group,       c.row,  add_name(file_name), static_cast<std::uint32_t>(file_name.size()),
        c.bytes, c.modified_ns, c.extra};
  }
  // Each path once: a second copy of the same name in a folder goes.
  const auto by_name = [this](const TreeFile& a, const TreeFile& b) { return name(a) < name(b); };
  // Closes the gaps that dropped duplicates leave. The ranges lie in folder order and kept is
  // never ahead of the file being read, so nothing unread is overwritten. The sort is stable, so
  // among equal names the copy that came first in the input stays.
  std::size_t kept = 0;
  for (Folder& f : folders_) {
    const auto begin = files_.begin() + f.copies_at, end = files_.begin() + f.copies_end;
    std::stable_sort(begin, end, by_name);
    const std::size_t at = kept;
    for (auto it = begin; it != end; ++it) {
      if (kept > at && name(files_[kept - 1]) == name(*it)) continue;
      files_[kept++] = *it;
    }
    f.copies_at = static_cast<std::uint32_t>(at);
    f.copies_end = static_cast<std::uint32_t>(kept);
  }
  files_.resize(kept);

  // The file list: its files that are no copy, and which copies it names.
  std::vector<char> named(files_.size(), 0);
  // A run is a stretch of lines in the same folder. run_begin and run_end keep the bounds of a
  // folder's first run, and runs counts up to 2, which stands for two or more.
  std::vector<std::uint32_t> run_begin, run_end;
  std::vector<std::uint8_t> runs;
  std::unordered_set<std::string_view> seen;  // the files of folders listed twice or more
  std::string_view current;
  std::uint32_t folder = kNone;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const std::string_view line = listed[k];
    if (!file_path(line)) continue;
    const std::size_t slash = last_slash(line);
    const std::string_view folder_path = line.substr(0, slash);
    if (folder == kNone || folder_path != current) {
      // Closes the run of the folder being left, so this must come before folder changes. An end
      // already set belongs to the first run and is kept.
      if (folder != kNone && run_end[folder] == kNone) run_end[folder] = static_cast<std::uint32_t>(k);
      current = folder_path;
      folder = add_folder(folder_path, index);
      if (runs.size() < folders_.size()) {
        runs.resize(folders_.size(), 0);
        run_begin.resize(folders_.size(), kNone);
        run_end.resize(folders_.size(), kNone);
      }
      if (runs[folder] == 0) {
        run_begin[folder] = static_cast<std::uint32_t>(k);
      } else if (runs[folder] == 1) {
        // Listed again (a folder added twice): its files are counted once from here on.
        for (std::size_t j = run_begin[folder]; j < run_end[folder]; ++j) seen.insert(listed[j]);
      }
      if (runs[folder] < 2) ++runs[folder];
    }
    // Taken only after add_folder, which can grow folders_ and move its elements.
    const Folder& f = folders_[folder];
    if (f.copies_end > f.copies_at) {
      const std::string_view file_name = line.substr(slash + 1);
      const auto end = files_.begin() + f.copies_end;
      const auto it = std::lower_bound(files_.begin() + f.copies_at, end, file_name,
                                       [this](const TreeFile& c, std::string_view n) { return name(c) < n; });
      if (it != end && name(*it) == file_name) {
        // A copy is counted through files_, so its line must not reach own_others, however often
        // it is listed.
        named[static_cast<std::size_t>(it - files_.begin())] = 1;
        continue;
      }
    }
    if (runs[folder] > 1 && !seen.insert(line).second) continue;
    ++folders_[folder].own_others;
  }
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!has_list_ || !named[i]) folders_[files_[i].folder].unknown = true;
  }
  add_up();
}

std::uint32_t FolderTree::add_name(std::string_view name) {
  const auto at = static_cast<std::uint32_t>(names_.size());
  names_.append(name);
  return at;
}

// The new folder goes to the front of the parent's child list, so siblings run from the newest to
// the oldest. Its number is always higher than its parent's, which add_up depends on.
std::uint32_t FolderTree::add_child(std::uint32_t parent, std::string_view name) {
  const auto k = static_cast<std::uint32_t>(folders_.size());
  Folder& f = folders_.emplace_back();
  f.name_at = add_name(name);
  f.name_size = static_cast<std::uint32_t>(name.size());
  f.parent = parent;
  f.depth = folders_[parent].depth + 1;
  f.next_sibling = folders_[parent].first_child;
  folders_[parent].first_child = k;
  return k;
}

// The folder of the path ("" for "/"), made with the folders above it where missing.
std::uint32_t FolderTree::add_folder(std::string_view folder_path, Index& index) {
  const std::size_t hash = hash_of(folder_path);
  if (const std::uint32_t* known = index.find(folder_path, hash)) return *known;
  // The nearest folder above that is known, then the missing ones downwards.
  std::vector<std::pair<std::string_view, std::size_t>> missing{{folder_path, hash}};
  std::uint32_t parent = kRoot;
  // Ends at the latest at the empty path, which the constructor indexed. For "/a/b/c" with only
  // "/a" known, missing holds "/a/b/c" and "/a/b", and going through it backwards makes b before
  // c.
  for (std::string_view up = folder_path;;) {
    up = up.substr(0, last_slash(up));
    const std::size_t up_hash = hash_of(up);
    if (const std::uint32_t* known = index.find(up, up_hash)) {
      parent = *known;
      break;
    }
    missing.emplace_back(up, up_hash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::string_view path = it->first;
    parent = add_child(parent, path.substr(last_slash(path) + 1));
    index.add(path, it->second, parent);
  }
  return parent;
}

// Children have higher numbers than their parents, so going backwards each folder already holds
// the totals of its subfolders when it passes its own on. One pass is enough, without recursion.
void FolderTree::add_up() {
  for (std::size_t k = folders_.size(); k-- > 0;) {
    Folder& f = folders_[k];
    for (const TreeFile& c : copies_in(static_cast<std::uint32_t>(k))) {
      f.copy_bytes += c.bytes;
      // kNone is the largest 32-bit value, so a folder without copies does not disturb the
      // minimum.
      f.first_row = std::min(f.first_row, c.row);
      if (c.extra) {
        ++f.own_extra_files;
        f.own_extra_bytes += c.bytes;
      }
    }
    f.copies += f.own_copies();
    f.files += f.own_copies() + f.own_others;
    f.others += f.own_others;
    f.extra_files += f.own_extra_files;
    f.extra_bytes += f.own_extra_bytes;
    if (f.parent == kNone) continue;
    Folder& up = folders_[f.parent];
    up.files += f.files;
    up.others += f.others;
    up.copies += f.copies;
    up.extra_files += f.extra_files;
    up.extra_bytes += f.extra_bytes;
    up.copy_bytes += f.copy_bytes;
    up.first_row = std::min(up.first_row, f.first_row);
    up.unknown = up.unknown || f.unknown;
  }
}

std::string FolderTree::path(std::uint32_t k) const {
  if (k == kRoot) return "/";
  std::vector<std::string_view> names;
  for (std::uint32_t f = k; f != kRoot; f = folders_[f].parent) names.push_back(name(folders_[f]));
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += '/';
    path += *it;
  }
  return path;
}

std::string FolderTree::path(const TreeFile& f) const {
  // path(kRoot) is "/", which would give a file in the root two slashes.
  std::string folder = f.folder == kRoot ? std::string() : path(f.folder);
  folder += '/';
  folder += name(f);
  return folder;
}

// Compares names part by part and skips empty parts, so "/a/" and "/a//" find the same folder as
// "/a". For "/" the loop does not run and the root is returned.
std::optional<std::uint32_t> FolderTree::find(std::string_view folder_path) const {
  if (folder_path.empty() || folder_path.front() != '/') return std::nullopt;
  std::uint32_t k = kRoot;
  std::size_t at = 1;
  while (at < folder_path.size()) {
    std::size_t end = folder_path.find('/', at);
    if (end == std::string_view::npos) end = folder_path.size();
    const std::string_view part = folder_path.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    std::uint32_t child = folders_[k].first_child;
    while (child != kNone && name(folders_[child]) != part) child = folders_[child].next_sibling;
    if (child == kNone) return std::nullopt;
    k = child;
  }
  return k;
}

// With copies only below /home/u/a and /home/u/b the walk stops at /home/u, where two subfolders
// hold copies. Subfolders without copies do not count as a branch. A tree without copies gives the
// root.
std::uint32_t FolderTree::top() const {
  std::uint32_t k = kRoot;
  for (;;) {
    if (folders_[k].own_copies() > 0) return k;
    std::uint32_t only = kNone;
    for (std::uint32_t c = folders_[k].first_child; c != kNone; c = folders_[c].next_sibling) {
      if (folders_[c].copies == 0) continue;
      if (only != kNone) return k;
      only = c;
    }
    if (only == kNone) return k;
    k = only;
  }
}

// Climbs until k is no deeper than the ancestor. At equal depth the two are the same folder or k
// lies outside it.
bool FolderTree::within(std::uint32_t k, std::uint32_t ancestor) const {
  while (k != kNone && folders_[k].depth > folders_[ancestor].depth) k = folders_[k].parent;
  return k == ancestor;
}

}  // namespace vr::overview
