#pragma once
// The breadth-first folder walk shared by create list and add folder.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/mask_entry.h"
#include "common/progress.h"

namespace vr::scan {

struct WalkRules {
  std::vector<MaskEntry> junk_masks;
  std::vector<MaskEntry> excluded_masks;
  std::string mask_box;
  bool show_scanned_paths = false;
};

// The caller's junk-store deposit of folder/name; it may throw vr::CopyError, which ends the walk.
// The root folder is passed as "/".
using Deposit = std::function<void(const std::string& folder, const std::string& name)>;

struct WalkOutcome {
  std::vector<std::string> files;  // taken paths in walk order; empty when stopped
  std::size_t folder_count = 0;    // length of the folder list (the chosen folder not counted)
  bool stopped = false;
};

// Walks the chosen folder and its subfolders level by level, in listing order: junk files go to
// the deposit, files passing the masks are taken. Yields after every entry and every folder and
// ends at once when yield() asks to stop; shows the counts and raises the gauge after each folder.
WalkOutcome walk(const std::string& chosen_folder, const WalkRules& rules, Progress& progress,
                 const Deposit& deposit);

}  // namespace vr::scan
