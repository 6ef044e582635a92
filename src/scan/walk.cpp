#include "scan/walk.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/fd_io.h"
#include "common/paths.h"
#include "scan/listing.h"
#include "scan/masks.h"
#include "search/search_context.h"

namespace vr::scan {
namespace {

// The chosen folder without trailing '/', the root staying "/".
std::string without_trailing_slash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool has_line_break(std::string_view name) { return name.find_first_of("\r\n") != std::string_view::npos; }

constexpr std::size_t kChosen = std::numeric_limits<std::size_t>::max();
// The length at which a path can no longer be opened, nor written to a file list that others open.
constexpr std::size_t kPathLimit = PATH_MAX;
// Folders listed ahead of the one whose turn it is, per thread.
constexpr std::size_t kAheadPerThread = 16;
// Folders a worker lists in one job: waking a sleeping worker costs more than listing a small
// folder, so the workers are woken once per batch.
constexpr std::size_t kBatch = 16;
// Descriptors of walked folders kept for opening their subfolders; a subfolder whose parent's
// descriptor was not kept is reached from its nearest kept ancestor.
constexpr std::size_t kKeptFolders = 256;

using SharedFd = std::shared_ptr<const Fd>;

// An eighth of the process's descriptor limit. A listing holds its folder and at most its parent
// open: two eighths of listings ahead, two of kept folders and a sixteenth of examined listings
// hold at most seven eighths of the limit, so many threads cannot run the process out of
// descriptors (a folder that cannot be opened is not walked).
std::size_t descriptor_share() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kKeptFolders;
  return std::max<std::size_t>(4, static_cast<std::size_t>(limit.rlim_cur) / 8);
}

// One step down from an open folder: a subfolder as its parent's listing showed it.
struct Step {
  std::string name;
  dev_t device;
  ino_t inode;
};

// Opens the step's folder relative to the parent, refusing a link and a folder that is not the one listed.
Fd open_step(int parent, const Step& step) {
  Fd fd(::openat(parent, step.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_dev != step.device || st.st_ino != step.inode) return Fd();
  return fd;
}

// One entry of a folder as the walk takes it: its name, and for a file the masks' verdict. The
// paths are joined by the walk's own thread: memory the workers allocate stays with them.
struct Found {
  std::string name;
  bool line_break = false;  // the name holds CR or LF
  bool is_folder = false;
  Verdict verdict = Verdict::passed;
  dev_t device = 0;
  ino_t inode = 0;
};

// A folder opened and listed.
struct Listing {
  SharedFd parent;  // the folder it was opened from
  SharedFd self;    // none when it could not be opened
  std::vector<Found> entries;
  bool ahead = false;  // listed before its turn
};

// How to reach a folder: from an open folder, the steps down to it (at least one).
struct ListingJob {
  SharedFd from;
  std::vector<Step> steps;
};

std::vector<Found> judged(std::vector<FoundEntry> listed, const EntryRules& rules) {
  std::vector<Found> entries(listed.size());
  for (std::size_t k = 0; k < listed.size(); ++k) {
    FoundEntry& from = listed[k];
    Found& to = entries[k];
    to.name = std::move(from.entry.name);
    to.line_break = has_line_break(to.name);
    to.is_folder = from.entry.is_folder;
    to.device = from.device;
    to.inode = from.inode;
    if (!to.is_folder) to.verdict = rules.judge(to.name);
  }
  return entries;
}

Listing list(const ListingJob& job, const EntryRules& rules) {
  Listing listing;
  SharedFd at = job.from;
  for (std::size_t k = 0; k + 1 < job.steps.size(); ++k) {
    Fd fd = open_step(at->get(), job.steps[k]);
    if (!fd) return listing;
    at = std::make_shared<const Fd>(std::move(fd));
  }
  Fd fd = open_step(at->get(), job.steps.back());
  if (!fd) return listing;
  listing.parent = std::move(at);
  listing.self = std::make_shared<const Fd>(std::move(fd));
  listing.entries = judged(list_fresh_subfolder(listing.self->get(), job.steps.back().device), rules);
  return listing;
}

// A folder of the folder list: how to reach it from its parent.
struct Queued {
  std::size_t parent;  // index in the folder list, or kChosen
  Step step;
};

class Walker {
 public:
  Walker(const WalkRules& rules, Progress& progress, const Deposit& deposit)
      : rules_(rules),
        entry_rules_(rules.junk_masks, rules.excluded_masks, rules.mask_box),
        progress_(progress),
        deposit_(deposit),
        look_up_(rules.look_up_files && (rules.threads == 0 ? search::core_count() : rules.threads) == 2) {
    const unsigned threads = rules.threads == 0 ? search::core_count() : rules.threads;
    // With two cores or fewer the walking thread and the workers take turns on the same cores, which
    // costs more than listing each folder in its turn; the second core looks the files up.
    if (threads > 2) {
      workers_ = std::make_unique<search::Workers>(threads);
      if (rules.threads != 0) use_workers(threads);
    } else if (look_up_) {
      look_ups_ = std::make_unique<search::Workers>(2);
      look_ups_->use(1);
    }
    for (const std::string& folder : rules.deposit_folders) {
      struct stat st {};
      if (::stat(folder.c_str(), &st) == 0) in_turn_.insert({st.st_dev, st.st_ino});
    }
  }
  // Jobs still queued end without listing; the pool, destroyed first, waits for them.
  ~Walker() { cancelled_ = true; }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  WalkOutcome run(const std::string& chosen_folder) {
    const std::string chosen = without_trailing_slash(chosen_folder);
    // The chosen folder is opened by its path as the user gave it; everything below it only
    // relative to its parent.
    Fd chosen_fd = open_folder(chosen);
    if (chosen_fd) {
      chosen_ = std::make_shared<const Fd>(std::move(chosen_fd));
      // Each folder is examined as soon as it is listed; an empty listing examines nothing.
      Listing listing{nullptr, chosen_, judged(list_open_folder(chosen_->get()), entry_rules_)};
      if (examine(chosen, listing, kChosen)) return stopped();
    }
    for (std::size_t i = 0; i < folders_.size(); ++i) {
      // folders_ grows while it is read: that is what makes the walk breadth first.
      if (rules_.threads == 0) fit_workers();
      dispatch(i, i + 1 + ahead_);
      Listing listing = take(i);
      const std::size_t children = folders_.size();
      if (!listing.self || (listing.ahead && !still_there(listing, queue_[i].step))) {
        ++untaken_;
      } else if (const std::string folder = folders_[i]; examine(folder, listing, i)) {
        return stopped();
      }
      if (folders_.size() > children) keep(i, listing.self, folders_.size());
      release(std::move(listing));
      if (progress_.yield()) return stopped();
      progress_.set_folder_count(std::to_string(folders_.size()));
      progress_.set_file_count(std::to_string(files_.size()));
      raise_gauge(i);
    }
    if (!look_up_) return {std::move(files_), folders_.size(), false, untaken_, left_alone_, {}};
    ListedStatuses statuses = gather_look_ups();
    if (statuses.size() != files_.size()) return stopped();
    return {std::move(files_), folders_.size(), false, untaken_, left_alone_, std::move(statuses)};
  }

 private:
  // A worker per batch of folders known so far; until a batch is known, the folders are listed
  // in their turn.
  void fit_workers() {
    if (!workers_) return;
    const auto wanted =
        static_cast<unsigned>(std::min<std::size_t>(workers_->limit(), folders_.size() / kBatch));
    if (wanted > workers_->size()) use_workers(wanted);
  }

  void use_workers(unsigned threads) {
    workers_->use(threads);
    ahead_ = std::min<std::size_t>(kAheadPerThread * threads, 2 * share_);
  }

  // Makes the listing jobs of the folders before `end` that are known and have none yet: queued
  // for the workers a batch at a time, or kept for this thread when the folder is listed in its
  // turn. Folder `turn`, whose turn it is, always gets its job.
  void dispatch(std::size_t turn, std::size_t end) {
    end = std::min(end, folders_.size());
    if (ahead_ > 0 && dispatched_ > turn && end - dispatched_ < kBatch) return;
    std::vector<std::pair<std::size_t, ListingJob>> batch;
    for (; dispatched_ < end; ++dispatched_) {
      const std::size_t j = dispatched_;
      ListingJob job = job_for(j);
      const Step& step = queue_[j].step;
      if (ahead_ == 0 || in_turn_.count({step.device, step.inode})) {
        in_turn_jobs_.emplace(j, std::move(job));
        continue;
      }
      batch.emplace_back(j, std::move(job));
      if (batch.size() == kBatch) {
        submit(std::move(batch));
        batch.clear();
      }
    }
    if (!batch.empty()) submit(std::move(batch));
    // Parents whose subfolders all have their jobs need their descriptors no more.
    while (!kept_order_.empty() && kept_order_.front().second <= dispatched_) {
      kept_.erase(kept_order_.front().first);
      kept_order_.pop_front();
    }
  }

  // Lists the folders of the batch in turn, each handed over as soon as it is listed. The
  // listings this thread is done with are freed and closed there too.
  void submit(std::vector<std::pair<std::size_t, ListingJob>> batch) {
    workers_->submit([this, batch = std::move(batch), done = std::move(released_)]() mutable {
      done.clear();
      for (const auto& [j, job] : batch) {
        if (cancelled_) return;
        Listing listing = list(job, entry_rules_);
        listing.ahead = true;
        {
          std::lock_guard lock(mutex_);
          listed_.emplace(j, std::move(listing));
        }
        ready_.notify_all();
      }
    });
    released_.clear();
  }

  // A listing taken and examined: with workers, its memory and descriptors are let go by the
  // next batch, since freeing and closing them would hold up this thread.
  void release(Listing listing) {
    if (ahead_ == 0) return;
    // At the walk's end no batch follows: few are held for it.
    if (released_.size() >= released_limit_) released_.clear();
    released_.push_back(std::move(listing));
  }

  // From the nearest folder held open (the parent, mostly), the steps down to folder j.
  ListingJob job_for(std::size_t j) const {
    ListingJob job;
    std::deque<Step> steps{queue_[j].step};
    std::size_t at = queue_[j].parent;
    while (at != kChosen && !kept_.count(at)) {
      steps.push_front(queue_[at].step);
      at = queue_[at].parent;
    }
    job.from = at == kChosen ? chosen_ : kept_.at(at);
    job.steps.assign(steps.begin(), steps.end());
    return job;
  }

  Listing take(std::size_t i) {
    const auto own = in_turn_jobs_.find(i);
    if (own != in_turn_jobs_.end()) {
      Listing listing = list(own->second, entry_rules_);
      in_turn_jobs_.erase(own);
      return listing;
    }
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return listed_.count(i) > 0; });
    Listing listing = std::move(listed_.at(i));
    listed_.erase(i);
    return listing;
  }

  // The folder listed ahead is still the folder found under its name in its parent.
  static bool still_there(const Listing& listing, const Step& step) {
    struct stat st {};
    return ::fstatat(listing.parent->get(), step.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode) && st.st_dev == step.device && st.st_ino == step.inode;
  }

  // Holds folder i open for its subfolders [.., children_end) while there is room.
  void keep(std::size_t i, const SharedFd& fd, std::size_t children_end) {
    if (kept_.size() >= kept_limit_) return;
    kept_.emplace(i, fd);
    kept_order_.emplace_back(i, children_end);
  }

  // Examines the entries of one folder in listing order; true when a stop was requested.
  bool examine(const std::string& folder, Listing& listing, std::size_t index) {
    const FolderPin pin(listing.self->get(), folder);
    const std::size_t first_taken = files_.size();
    std::vector<std::string> taken;  // names of the files taken, when they are looked up
    for (Found& found : listing.entries) {
      if (found.line_break) {
        ++untaken_;
        ++left_alone_;
      } else if (found.is_folder) {
        folders_.push_back(paths::join(folder, found.name));
        queue_.push_back({index, {std::move(found.name), found.device, found.inode}});
      } else if (examine_file(folder, found) && look_up_) {
        taken.push_back(std::move(found.name));
      }
      if (progress_.yield()) return true;
    }
    if (!taken.empty()) look_up(listing.self, first_taken, std::move(taken));
    return false;
  }

  // True when the file is taken.
  bool examine_file(const std::string& folder, Found& found) {
    if (folder.size() + 1 + found.name.size() >= kPathLimit) {
      ++untaken_;
      ++left_alone_;
      return false;
    }
    switch (found.verdict) {
      case Verdict::junk:
        // Never taken, whether or not the store managed to move it.
        deposit_(folder, found.name);
        break;
      case Verdict::taken:
        files_.push_back(paths::join(folder, found.name));
        if (rules_.show_scanned_paths) progress_.set_detail(std::string(files_.back()));
        return true;
      case Verdict::excluded:
      case Verdict::passed:
        break;
    }
    return false;
  }

  // Files taken from one folder, looked up: files [first, first + statuses.size()).
  struct LookedUp {
    std::size_t first = 0;
    ListedStatuses statuses;
  };

  // Looks the files taken from a folder up by name in it on the second core, so the look-ups of
  // one folder overlap the listing of the next.
  void look_up(const SharedFd& folder, std::size_t first, std::vector<std::string> names) {
    look_ups_->submit([this, folder, first, names = std::move(names)] {
      LookedUp done{first, ListedStatuses(names.size())};
      for (std::size_t k = 0; k < names.size() && !cancelled_; ++k) {
        struct stat st {};
        if (::fstatat(folder->get(), names[k].c_str(), &st, 0) == 0) done.statuses[k] = listed_status(st);
      }
      std::lock_guard lock(looked_up_mutex_);
      looked_up_.push_back(std::move(done));
    });
  }

  // Every look-up, in the order of the files; empty after a stop. The look-ups still queued
  // take both cores while this thread waits.
  ListedStatuses gather_look_ups() {
    look_ups_->use(2);
    if (look_ups_->wait([&] { return progress_.yield(); })) return {};
    ListedStatuses statuses(files_.size());
    std::lock_guard lock(looked_up_mutex_);
    for (LookedUp& done : looked_up_) {
      std::copy(done.statuses.begin(), done.statuses.end(),
                statuses.begin() + static_cast<std::ptrdiff_t>(done.first));
    }
    looked_up_.clear();
    return statuses;
  }

  // The gauge follows the share of walked folders and never goes back.
  void raise_gauge(std::size_t index) {
    const int percent =
        static_cast<int>(100.0 / static_cast<double>(folders_.size()) * static_cast<double>(index));
    if (progress_.gauge() < percent) progress_.set_gauge(percent);
  }

  WalkOutcome stopped() { return {{}, folders_.size(), true, untaken_, left_alone_, {}}; }

  const WalkRules& rules_;
  const EntryRules entry_rules_;
  Progress& progress_;
  const Deposit& deposit_;
  std::vector<std::string> folders_;
  std::vector<Queued> queue_;  // parallel to folders_
  PackedLines files_;
  std::size_t untaken_ = 0;
  std::size_t left_alone_ = 0;
  SharedFd chosen_;
  std::set<std::pair<dev_t, ino_t>> in_turn_;  // the deposit folders
  // With two cores the second looks the files up (with more, they list folders ahead).
  const bool look_up_;
  const std::size_t share_ = descriptor_share();
  std::size_t ahead_ = 0;
  const std::size_t kept_limit_ = std::min(kKeptFolders, 2 * share_);
  const std::size_t released_limit_ = std::min(2 * kBatch, share_ / 2);
  std::size_t dispatched_ = 0;  // folders that have a listing job
  std::unordered_map<std::size_t, SharedFd> kept_;
  std::deque<std::pair<std::size_t, std::size_t>> kept_order_;  // (folder, end of its subfolders)
  std::unordered_map<std::size_t, ListingJob> in_turn_jobs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::unordered_map<std::size_t, Listing> listed_;  // listed ahead, not yet taken
  std::vector<Listing> released_;                    // examined, for the next batch to free
  std::atomic<bool> cancelled_{false};
  std::mutex looked_up_mutex_;
  std::vector<LookedUp> looked_up_;
  std::unique_ptr<search::Workers> look_ups_;  // with two cores: the second one's look-ups
  std::unique_ptr<search::Workers> workers_;   // last: ends first, while the rest still lives
};

}  // namespace

WalkOutcome walk(const std::string& chosen_folder, const WalkRules& rules, Progress& progress,
                 const Deposit& deposit) {
  WalkOutcome outcome = Walker(rules, progress, deposit).run(chosen_folder);
  // What the workers freed stays in their threads' allocation arenas; give it back.
  ::malloc_trim(0);
  return outcome;
}

}  // namespace vr::scan
