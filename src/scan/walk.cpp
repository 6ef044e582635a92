#include "scan/walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <limits>

#include "common/fd_io.h"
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

bool has_line_break(const std::string& name) { return name.find_first_of("\r\n") != std::string::npos; }

constexpr std::size_t kChosen = std::numeric_limits<std::size_t>::max();
// The length at which a path can no longer be opened, nor written to a file list that others open.
constexpr std::size_t kPathLimit = PATH_MAX;

// A folder of the folder list: its path, and how to reach it from its parent.
struct Queued {
  std::size_t parent;  // index in the folder list, or kChosen
  std::string name;
  dev_t device;
  ino_t inode;
};

class Walker {
 public:
  Walker(const WalkRules& rules, Progress& progress, const Deposit& deposit)
      : rules_(rules),
        entry_rules_(rules.junk_masks, rules.excluded_masks, rules.mask_box),
        progress_(progress),
        deposit_(deposit) {}

  WalkOutcome run(const std::string& chosen_folder) {
    const std::string chosen = without_trailing_slash(chosen_folder);
    // The chosen folder is opened by its path as the user gave it; everything below it only
    // relative to its parent.
    chosen_fd_ = open_folder(chosen);
    // Each folder is examined as soon as it is listed; an empty listing examines nothing.
    if (chosen_fd_ && examine(chosen, chosen_fd_.get(), kChosen)) return stopped();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      // folders_ grows while it is read: that is what makes the walk breadth first.
      const std::string folder = folders_[i];
      const Fd fd = open_queued(i);
      if (!fd) {
        ++untaken_;
      } else if (examine(folder, fd.get(), i)) {
        return stopped();
      }
      if (progress_.yield()) return stopped();
      progress_.set_folder_count(std::to_string(folders_.size()));
      progress_.set_file_count(std::to_string(files_.size()));
      raise_gauge(i);
    }
    return {std::move(files_), folders_.size(), false, untaken_, left_alone_};
  }

 private:
  // Opens folder i relative to its parent, refusing a link and a folder that is not the one
  // listed. Consecutive folders mostly share their parent, whose descriptor is kept.
  Fd open_queued(std::size_t i) {
    const Queued& q = queue_[i];
    int parent_fd = chosen_fd_.get();
    if (q.parent != kChosen) {
      if (q.parent != parent_index_) {
        Fd parent = open_queued(q.parent);
        if (!parent) return Fd();
        parent_fd_ = std::move(parent);
        parent_index_ = q.parent;
      }
      parent_fd = parent_fd_.get();
    }
    Fd fd(::openat(parent_fd, q.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_dev != q.device || st.st_ino != q.inode) {
      return Fd();
    }
    return fd;
  }

  // Examines the entries of one folder in listing order; true when a stop was requested.
  bool examine(const std::string& folder, int fd, std::size_t index) {
    const FolderPin pin(fd, folder);
    for (const FoundEntry& found : list_open_folder(fd)) {
      const ListingEntry& entry = found.entry;
      if (has_line_break(entry.name)) {
        ++untaken_;
        ++left_alone_;
      } else if (entry.is_folder) {
        folders_.push_back(paths::join(folder, entry.name));
        queue_.push_back({index, entry.name, found.device, found.inode});
      } else {
        examine_file(folder, entry.name);
      }
      if (progress_.yield()) return true;
    }
    return false;
  }

  void examine_file(const std::string& folder, const std::string& name) {
    if (folder.size() + 1 + name.size() >= kPathLimit) {
      ++untaken_;
      ++left_alone_;
      return;
    }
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

  WalkOutcome stopped() { return {{}, folders_.size(), true, untaken_, left_alone_}; }

  const WalkRules& rules_;
  const EntryRules entry_rules_;
  Progress& progress_;
  const Deposit& deposit_;
  std::vector<std::string> folders_;
  std::vector<Queued> queue_;  // parallel to folders_
  std::vector<std::string> files_;
  std::size_t untaken_ = 0;
  std::size_t left_alone_ = 0;
  Fd chosen_fd_;
  Fd parent_fd_;
  std::size_t parent_index_ = kChosen;
};

}  // namespace

WalkOutcome walk(const std::string& chosen_folder, const WalkRules& rules, Progress& progress,
                 const Deposit& deposit) {
  return Walker(rules, progress, deposit).run(chosen_folder);
}

}  // namespace vr::scan
