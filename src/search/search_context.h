#pragma once
// What every stage of the duplicate search shares: the options, the progress it reports through
// and polls, the texts it shows, the memory figure of the detail line, and the workers that stat
// and read files while the calling thread keeps yielding.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/listed_status.h"
#include "common/progress.h"
#include "common/texts.h"

namespace vr::search {

struct SearchOptions {
  bool byte_mode = false;        // compare byte by byte (same result, other progress texts)
  bool show_memory_use = false;  // the detail line shows the memory figure while files load
  // Workers that stat and read files in every stage; 0: as many as each stage's work can use,
  // at most core_count(), and none for a stage with little work.
  unsigned threads = 0;
  // Test seam: called on a worker after each block of a file was read (path, offset after it).
  std::function<void(std::string_view path, std::int64_t offset)> after_block;
  // Test seam: called on a worker after each file of the list was looked up.
  std::function<void(std::string_view path)> after_look_up;
  // Files read whole in one block are read many at a time through io_uring where the kernel
  // offers it (a test seam: false reads each one by itself).
  bool whole_reads = true;
  // Files of equal bytes so far are read side by side from this size on (a test seam too).
  std::int64_t side_by_side_from = std::int64_t{64} << 20;
  // What the walk that made the list just now told of each line (one per line, or it is not
  // used): the size stage takes it in place of its own look-ups, and empties it.
  ListedStatuses* listed = nullptr;
  // Test seams of the contents stage: files of equal bytes so far are compared file by file in
  // passes when there are at least this many; files it keeps open between reads over all
  // workers (0: half of what the descriptor limit leaves); bytes of first blocks a pass keeps to
  // compare with (0: its own budget).
  std::size_t passes_from = 64;
  int open_files = 0;
  std::size_t pass_kept_bytes = 0;
  // Files smaller than this are left out of the search: they are nobody's copy.
  std::int64_t min_size = 0;
  // Every row gets its mark: no row is dropped at the window's limit of marked rows.
  bool every_row = false;
  // When set, the contents stage adds the bytes it read to it (a progress line's byte count).
  std::atomic<std::uint64_t>* bytes_read = nullptr;
};

// The cores this process may run on (its CPU affinity), at least 1.
unsigned core_count();

// Workers for `amount` of work, one per whole `per_worker` of it (0 for less).
unsigned workers_for(std::uint64_t amount, std::uint64_t per_worker);

// A pool of threads running jobs; jobs may submit more jobs. Only the thread that calls wait()
// may touch the Progress. Threads are started when use() first asks for them; those beyond the
// number in use sleep, so a stage with less work uses fewer of them (and their memory).
class Workers {
 public:
  // At most `threads` threads (0: core_count()), none started yet.
  explicit Workers(unsigned threads);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Queues a job last; `next` queues it first (a job's follow-up runs before new work starts,
  // which keeps the work in flight, and its memory, small).
  void submit(std::function<void()> job, bool next = false);
  // Waits until every job submitted (also by jobs) has run, calling tick about every `interval`
  // milliseconds; when tick returns true the pool is cancelled (jobs see cancelled() and end
  // early) and wait returns true once they have.
  bool wait(const std::function<bool()>& tick, int interval_ms = 5);
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // From now on `threads` of them take the jobs (at most the limit), started as needed; with 0,
  // wait() runs the jobs on its own thread, so only jobs that end soon may be queued then.
  void use(unsigned threads);
  // The threads taking jobs.
  unsigned size() const { return in_use_.load(std::memory_order_relaxed); }
  unsigned limit() const { return limit_; }

 private:
  void work(unsigned index);
  // Runs the first queued job on this thread; the lock is held before and after.
  void run_first(std::unique_lock<std::mutex>& lock);

  const unsigned limit_;
  std::mutex mutex_;
  std::condition_variable wake_;    // a job is queued, fewer threads are in use, or the pool ends
  std::condition_variable parked_;  // more threads are in use, or the pool ends
  std::condition_variable idle_;    // the last job ended
  std::deque<std::function<void()>> queue_;
  std::size_t unfinished_ = 0;  // queued or running
  bool ending_ = false;
  std::atomic<unsigned> in_use_{0};  // threads [0, in_use_) take jobs, the others are parked
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> threads_;
};

class SearchContext {
 public:
  SearchContext(Progress& progress, const vr::Texts& texts, SearchOptions options)
      : progress_(progress), texts_(texts), options_(std::move(options)) {}

  Progress& progress() { return progress_; }
  const vr::Texts& texts() const { return texts_; }
  const SearchOptions& options() const { return options_; }
  std::string text(T n) const { return texts_.text(n); }

  // Yields; true (and from then on always true) once a stop was requested.
  bool stop_requested() {
    if (!stopped_ && progress_.yield()) stopped_ = true;
    return stopped_;
  }
  bool stopped() const { return stopped_; }

  // The worker pool of this search with `wanted` threads taking jobs from now on (0: the jobs
  // run on the thread that waits for them), or options().threads when that is set.
  Workers& workers(unsigned wanted);
  // The pool with the threads the last stage chose, at least one (for jobs that may take long).
  Workers& workers();
  // Runs the queued jobs to their end while yielding; `report` (may be empty) runs on this thread
  // before each yield. Returns false when a stop was requested (the jobs were cancelled).
  bool run_jobs(const std::function<void()>& report);

  // The memory figure: bytes of text the file records loaded so far hold (their paths, and the
  // signature lines read).
  void add_memory(std::int64_t bytes) { memory_ += bytes; }
  std::int64_t memory() const { return memory_; }
  // T::TakenForSearch, the memory figure, T::MemoryLoading and the file name of the path being loaded, "]".
  std::string memory_detail(std::string_view path) const;

  // Trunc(100 * done / total), 0 when total is 0.
  static int percent(std::uint64_t done, std::uint64_t total);

  // The stage lines, in the order the search's steps name them. The lines of the file list, N.
  void set_list_lines(std::uint64_t lines) { list_lines_ = lines; }
  std::uint64_t list_lines() const { return list_lines_; }
  // While the files are checked: T::SearchingCopies, the files left of N, T::OfWord, N and "]" (the
  // count never rises and is at least 1), T::CheckingFile and the file's name in the detail line,
  // and the gauge at the files checked.
  void show_files_left(std::uint64_t left, std::string_view path);
  // Files that agree so far are compared on: T::WritingCopyList, then T::CheckingCopies, with the
  // detail line empty and the bars at 0; shown once, after the count of files left.
  void show_checking_copies();
  bool checking_copies_shown() const { return checking_copies_shown_; }

 private:
  Progress& progress_;
  const vr::Texts& texts_;
  SearchOptions options_;
  std::unique_ptr<Workers> workers_;
  std::int64_t memory_ = 0;
  bool stopped_ = false;
  std::uint64_t list_lines_ = 0;
  std::uint64_t files_left_shown_ = UINT64_MAX;
  bool checking_copies_shown_ = false;
};

}  // namespace vr::search
