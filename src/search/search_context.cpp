/*
 * Runs the search's jobs on a pool of threads and builds the progress texts. A stage picks its
 * thread count with workers(wanted), submits jobs and calls run_jobs(), which blocks in wait()
 * while the calling thread reports and polls for a stop. One mutex guards the queue, the count of
 * unfinished jobs and the ending flag. A stop reaches running jobs only through cancelled(), which
 * stays set for the rest of the pool's life.
 */
#include "search/search_context.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "common/paths.h"
#include "common/size_text.h"

namespace vr::search {

unsigned core_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  // hardware_concurrency() may return 0 when the number is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

// Rounds down: 2500 entries at 1024 per worker give 2, and 1000 give 0, which makes wait() run the
// jobs itself. `per_worker` must not be 0.
unsigned workers_for(std::uint64_t amount, std::uint64_t per_worker) {
  return static_cast<unsigned>(
      std::min<std::uint64_t>(amount / per_worker, std::numeric_limits<unsigned>::max()));
}

Workers::Workers(unsigned threads) : limit_(threads == 0 ? core_count() : threads) {}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  parked_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::use(unsigned threads) {
  threads = std::min(threads, limit_);
  std::lock_guard lock(mutex_);
  const unsigned before = in_use_.load(std::memory_order_relaxed);
  in_use_.store(threads, std::memory_order_relaxed);
  // Threads are added but not ended here, so going from 4 to 2 and back to 4 starts none; the two
  // idle ones wait on parked_ meanwhile.
  for (auto k = static_cast<unsigned>(threads_.size()); k < threads; ++k) {
    threads_.emplace_back([this, k] { work(k); });
  }
  if (threads < before) {
    wake_.notify_all();  // those no longer in use park
  } else if (threads > before) {
    parked_.notify_all();
  }
}

void Workers::submit(std::function<void()> job, bool next) {
  {
    std::lock_guard lock(mutex_);
    if (next) {
      queue_.push_front(std::move(job));
    } else {
      queue_.push_back(std::move(job));
    }
    // Counted under the same lock as the push, so wait() can't see 0 while a job is queued.
    ++unfinished_;
  }
  wake_.notify_one();
}

void Workers::work(unsigned index) {
  std::unique_lock lock(mutex_);
  const auto in_use = [&] { return index < in_use_.load(std::memory_order_relaxed); };
  while (true) {
    parked_.wait(lock, [&] { return ending_ || in_use(); });
    wake_.wait(lock, [&] { return ending_ || !in_use() || !queue_.empty(); });
    // Taken out of use while waiting for a job: back to parked_, leaving the queue to the others.
    if (!in_use() && !ending_) continue;
    // Ending: the threads in use run what is still queued.
    if (queue_.empty() || !in_use()) return;
    run_first(lock);
  }
}

void Workers::run_first(std::unique_lock<std::mutex>& lock) {
  std::function<void()> job = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  job();
  // Frees what the job captured outside the lock and before the count drops, so nothing of it
  // outlives wait().
  job = nullptr;
  lock.lock();
  if (--unfinished_ == 0) idle_.notify_all();
}

bool Workers::wait(const std::function<bool()>& tick, int interval_ms) {
  const auto interval = std::chrono::milliseconds(interval_ms);
  auto next_tick = std::chrono::steady_clock::now() + interval;
  std::unique_lock lock(mutex_);
  while (unfinished_ > 0) {
    if (size() == 0 && !queue_.empty()) {
      run_first(lock);
      // On this thread tick runs only between jobs, once the interval has passed; one long job
      // delays it.
      if (unfinished_ == 0 || std::chrono::steady_clock::now() < next_tick) continue;
    } else {
      idle_.wait_for(lock, interval, [this] { return unfinished_ == 0; });
      if (unfinished_ == 0) break;
    }
    // tick runs unlocked, so workers can go on taking and finishing jobs. After a cancel the loop
    // still waits for the count to reach 0, as jobs may refer to the caller's locals.
    lock.unlock();
    const bool stop = !cancelled() && tick();
    lock.lock();
    if (stop) cancelled_.store(true, std::memory_order_relaxed);
    next_tick = std::chrono::steady_clock::now() + interval;
  }
  return cancelled();
}

Workers& SearchContext::workers(unsigned wanted) {
  if (!workers_) workers_ = std::make_unique<Workers>(options_.threads);
  workers_->use(options_.threads != 0 ? options_.threads : wanted);
  return *workers_;
}

Workers& SearchContext::workers() {
  if (!workers_) return workers(1);
  if (workers_->size() == 0) workers_->use(1);
  return *workers_;
}

bool SearchContext::run_jobs(const std::function<void()>& report) {
  if (stopped_) return false;
  const bool cancelled = workers().wait([&] {
    if (report) report();
    return stop_requested();
  });
  // The last jobs may end without another tick, so the final figures are reported here.
  if (report) report();
  return !cancelled && !stop_requested();
}

std::string SearchContext::memory_detail(std::string_view path) const {
  return text(T::TakenForSearch) + "   " + size_text(memory_, size_units(texts_)) + "   " +
         text(T::MemoryLoading) + " " + vr::paths::file_name(path) + "]";
}

void SearchContext::show_files_left(std::uint64_t left, std::string_view path) {
  const std::uint64_t total = list_lines_;
  // With 10 lines and 4 last shown, a `left` of 7 stays 4 and the gauge shows 60. With no lines
  // `total - left` wraps, but percent() returns 0 for a total of 0.
  left = std::max<std::uint64_t>(1, std::min({left, total, files_left_shown_}));
  files_left_shown_ = left;
  progress_.set_action(text(T::SearchingCopies) + " " + std::to_string(left) + " " + text(T::OfWord) + " " +
                       std::to_string(total) + "]");
  progress_.set_detail(text(T::CheckingFile) + " " + vr::paths::file_name(path));
  progress_.set_gauge(percent(total - left, total));
}

void SearchContext::show_checking_copies() {
  if (checking_copies_shown_) return;
  checking_copies_shown_ = true;
  progress_.set_action(text(T::WritingCopyList));
  progress_.set_detail("");
  progress_.set_file_bar(0);
  progress_.set_action(text(T::CheckingCopies));
  progress_.set_gauge(0);
}

int SearchContext::percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  // Truncated, so 999 of 1000 gives 99 and 100 appears only when all is done.
  return static_cast<int>(done * 100 / total);
}

}  // namespace vr::search
