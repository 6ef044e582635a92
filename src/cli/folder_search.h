#pragma once
// The window's walk and exact search over the folders of a command line. Nothing is moved (there
// are no junk masks) and no work file is written: the file list stays in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/terminal.h"
#include "common/mask_entry.h"
#include "common/packed_lines.h"
#include "common/result.h"
#include "common/safe_path.h"
#include "common/texts.h"

namespace vr::cli {

struct SearchRequest {
  std::vector<std::string> folders;  // real paths (real_folders)
  std::string mask = "*.*";
  std::vector<MaskEntry> excluded_masks;
  std::int64_t min_size = 0;
  unsigned threads = 0;
};

// A file of a group of copies and what the search saw of it.
struct FoundFile {
  std::string path;
  FileIdentity identity;
};
using FoundGroup = std::vector<FoundFile>;

struct FolderSearch {
  PackedLines files;               // every file the walk took, folder by folder
  std::vector<FoundGroup> groups;  // the copies, in the window's row order; every row, none cut
  std::size_t skipped = 0;         // entries the walk met but could not take
  bool stopped = false;            // a stop signal came: the rest is empty
};

// The given folders as real paths (links resolved), in their order, each once; the first that
// is not a folder is the error (CliNotAFolder).
Result<std::vector<std::string>, UsageError> real_folders(const std::vector<std::string>& given);

// Walks the folders (a folder inside another is walked once, with it) and searches the files.
FolderSearch search_folders(const SearchRequest& request, ProgressLine& progress, const vr::Texts& texts);

// The deepest of the folders that holds the path; none when none does.
std::optional<std::size_t> folder_of(std::string_view path, const std::vector<std::string>& folders);

// The groups with files under two or more of the folders (each file counted under its deepest).
std::vector<FoundGroup> groups_across(std::vector<FoundGroup> groups,
                                      const std::vector<std::string>& folders);

// The files that are in no group. only_first: just those under the first folder (its deepest),
// for files of the first folder without a copy in the others.
std::vector<std::string> files_without_copy(const PackedLines& files, const std::vector<FoundGroup>& groups,
                                            const std::vector<std::string>& folders, bool only_first);

}  // namespace vr::cli
