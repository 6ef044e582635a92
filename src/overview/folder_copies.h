#pragma once
// Folders that are copies: groups of folders whose files, taken with every subfolder's, are
// copies of one another file for file, found from the search's groups alone (no file is read
// again), and the cleanup of such a group through the plan of the removal of extra copies.
// Standard C++ only.
//
// A folder's signature is the sorted list of the groups of its files with every subfolder (and
// for NamesAndLayout each file's place and name under the folder too). What the folder holds is
// what the search was given: files moved to the junk store by the walk are no longer there and do
// not count; a file without a copy makes the folder unlike any other; a folder whose files the
// file list does not tell (a copy it does not name) is compared with none. Folders that hold no
// file are not seen, so an empty subfolder changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "overview/folder_tree.h"

namespace vr::overview {

enum class FolderMatch {
  Contents,        // the same contents file for file; names and places may differ
  NamesAndLayout,  // and each file under the same name in the same subfolder
};

struct FolderGroup {
  std::vector<std::uint32_t> folders;  // two or more, by their earliest record, then by path
  std::uint64_t files = 0;             // the files of each folder
  std::int64_t bytes = 0;              // and their bytes
};

// The groups of folders that are copies, the biggest first (bytes, then files), then by their
// first records. A folder whose files all lie in one of its subfolders is the same set of files
// as that subfolder and is not listed for it. A folder inside a folder of an earlier group is not
// listed again, except that where a group keeps only one folder besides such folders, the first
// of them stays beside it, so the copy it has is named.
std::vector<FolderGroup> folder_copies(const FolderTree& tree, FolderMatch match);

// What a folder cleanup does: the plan's steps (each file of the folders that go, with its copy in
// the first folder kept), and the folders that go, to be removed once they are empty.
struct FolderPlan {
  cleanup::CleanupPlan plan;  // its groups and groups_left_out count groups of folders
  std::vector<std::uint32_t> leaving;
};

// The plan for the groups by the rule: first (the group's first folder), oldest and newest (by
// the oldest copy each folder holds; the earlier folder on a tie), shortest path, or every folder
// at or under the chosen folder (a group with none there is left as it is). A folder that is in a
// protected folder or holds one stays, and the others' files are kept in it (a group of such
// folders only is left as it is). A file that an
// earlier group keeps or lets go is left to that group, so overlapping groups never take away a
// file that another keeps.
FolderPlan folder_plan(const FolderTree& tree, const std::vector<FolderGroup>& groups,
                       const cleanup::CleanupChoice& choice, FolderMatch match);

// The path lies at or under the folder.
bool at_or_under(std::string_view path, std::string_view folder);

}  // namespace vr::overview
