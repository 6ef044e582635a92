#include "scan/walk.h"

#include "common/paths.h"
#include "scan/listing.h"
#include "scan/masks.h"

namespace vr::scan {
namespace {

// The chosen folder without trailing '/', the root staying "/".
std::string without_trailing_slash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

class Walker {
 public:
  Walker(const WalkRules& rules, Progress& progress, const Deposit& deposit)
      : rules_(rules),
        entry_rules_(rules.junk_masks, rules.excluded_masks, rules.mask_box),
        progress_(progress),
        deposit_(deposit) {}

  WalkOutcome run(const std::string& chosen_folder) {
    // Each folder is examined as soon as it is listed; an empty listing examines nothing.
    if (examine(without_trailing_slash(chosen_folder))) return stopped();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      // folders_ grows while it is read: that is what makes the walk breadth first.
      const std::string folder = folders_[i];
      if (examine(folder)) return stopped();
      if (progress_.yield()) return stopped();
      progress_.set_folder_count(std::to_string(folders_.size()));
      progress_.set_file_count(std::to_string(files_.size()));
      raise_gauge(i);
    }
    return {std::move(files_), folders_.size(), false};
  }

 private:
  // Examines the entries of one folder in listing order; true when a stop was requested.
  bool examine(const std::string& folder) {
    for (const ListingEntry& entry : list_folder(folder)) {
      if (entry.is_folder) {
        folders_.push_back(paths::join(folder, entry.name));
      } else {
        examine_file(folder, entry.name);
      }
      if (progress_.yield()) return true;
    }
    return false;
  }

  void examine_file(const std::string& folder, const std::string& name) {
    switch (entry_rules_.judge(name)) {
      case Verdict::junk:
        // Never taken, whether or not the store managed to move it.
        deposit_(folder, name);
        break;
      case Verdict::taken:
        files_.push_back(paths::join(folder, name));
        if (rules_.show_scanned_paths) progress_.set_detail(files_.back());
        break;
      case Verdict::excluded:
      case Verdict::passed:
        break;
    }
  }

  // The gauge follows the share of walked folders and never goes back.
  void raise_gauge(std::size_t index) {
    const int percent =
        static_cast<int>(100.0 / static_cast<double>(folders_.size()) * static_cast<double>(index));
    if (progress_.gauge() < percent) progress_.set_gauge(percent);
  }

  WalkOutcome stopped() { return {{}, folders_.size(), true}; }

  const WalkRules& rules_;
  const EntryRules entry_rules_;
  Progress& progress_;
  const Deposit& deposit_;
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
};

}  // namespace

WalkOutcome walk(const std::string& chosen_folder, const WalkRules& rules, Progress& progress,
                 const Deposit& deposit) {
  return Walker(rules, progress, deposit).run(chosen_folder);
}

}  // namespace vr::scan
