#pragma once
// The breadth-first folder walk shared by create list and add folder.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/listed_status.h"
#include "common/mask_entry.h"
#include "common/packed_lines.h"
#include "common/progress.h"

namespace vr::scan {

struct WalkRules {
  std::vector<MaskEntry> junk_masks;
  std::vector<MaskEntry> excluded_masks;
  std::string mask_box;
  bool show_scanned_paths = false;
  // Threads that open and list folders ahead of the walk (0: one per batch of folders known so
  // far, at most the cores the process may run on; 2 or fewer: every folder is listed by the
  // calling thread when its turn comes).
  unsigned threads = 0;
  // Folders the deposit writes into (the junk store and its index's folder): wherever the walk
  // meets them, they are listed only when their turn comes, after the deposits before them.
  std::vector<std::string> deposit_folders;
  // With two threads (or two cores), the second looks each file taken up (stat, links followed)
  // in its open folder while the first lists on: WalkOutcome::statuses. With one there is no
  // core to spare; with more, they list folders ahead, and the search looks the files up itself.
  bool look_up_files = false;
};

// The caller's junk-store deposit of folder/name; it may throw vr::CopyError, which ends the walk.
// The root folder is passed as "/".
using Deposit = std::function<void(const std::string& folder, const std::string& name)>;

struct WalkOutcome {
  PackedLines files;             // taken paths in walk order; empty when stopped
  std::size_t folder_count = 0;  // length of the folder list (the chosen folder not counted)
  bool stopped = false;
  // Entries the walk met but could not take: a name holding CR or LF (no line file can keep it;
  // such a file is neither listed nor deposited, such a folder not entered), and a listed
  // subfolder that could not be opened, or was no longer the folder listed (swapped for a link).
  std::size_t untaken = 0;
  // Files left where they are because no line file or path could name them: a name holding CR or
  // LF, or a full path as long as the system's path limit or longer (neither listed nor deposited).
  std::size_t left_alone = 0;
  // What stat() told of each file, parallel to files, when they were looked up.
  ListedStatuses statuses;
};

// Walks the chosen folder and its subfolders level by level, in listing order: junk files go to
// the deposit, files passing the masks are taken. Each subfolder is opened relative to its
// parent's descriptor and never through a symbolic link, so a folder swapped for a link while
// the walk runs is not followed, and paths longer than the system's path limit are walked too.
// Worker threads open and list the folders a little ahead of their turn; when its turn comes, a
// folder listed ahead must still be the folder found under its name in its parent, or it is not
// entered, as if it had been opened then. The calling thread takes the listings in order, so the
// result, the deposits and their order are those of a walk by one thread.
// While the deposit runs, the folder's descriptor is pinned for its path (vr::FolderPin). Yields after every
// entry and every folder and ends at once when yield() asks to stop; shows the counts and raises the gauge
// after each folder.
WalkOutcome walk(const std::string& chosen_folder, const WalkRules& rules, Progress& progress,
                 const Deposit& deposit);

}  // namespace vr::scan
