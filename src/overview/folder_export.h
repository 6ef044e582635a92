#pragma once
// The list of folders that are copies written to a file of the user's choice, in the formats of
// the export of the copies: CSV (a header "group,folder,files,bytes" and a row per folder) or JSON
// (an array of groups, each an array of {"folder", "files", "bytes"}). Standard C++ only.

#include <cstdint>
#include <string>
#include <vector>

#include "cleanup/export_list.h"
#include "common/journal.h"
#include "overview/folder_copies.h"

namespace vr::overview {

struct ListedFolder {
  std::string path;
  std::uint64_t files = 0;
  std::int64_t bytes = 0;
};
using ListedFolderGroup = std::vector<ListedFolder>;

// The groups as the export lists them.
std::vector<ListedFolderGroup> listed_folders(const FolderTree& tree, const std::vector<FolderGroup>& groups);

// The group counted from 1; a path is its bytes as they are in CSV and as the export of the
// copies writes them in JSON.
std::string folders_csv(const std::vector<ListedFolderGroup>& groups);
std::string folders_json(const std::vector<ListedFolderGroup>& groups);

// Writes the groups in the format, whole, through the one writer (its temporary beside the target
// named in the journal); false when it cannot be written (an old file there stays as it was).
bool write_folder_export(const std::string& path, const std::vector<ListedFolderGroup>& groups,
                         cleanup::ExportFormat format, Journal* journal);

}  // namespace vr::overview
