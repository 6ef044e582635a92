#include "search/search_context.h"

#include <sched.h>

#include <chrono>

#include "common/paths.h"
#include "common/size_text.h"

namespace vr::search {

unsigned core_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

Workers::Workers(unsigned threads) {
  if (threads == 0) threads = core_count();
  threads_.reserve(threads);
  for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { work(); });
}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::submit(std::function<void()> job, bool next) {
  {
    std::lock_guard lock(mutex_);
    if (next) {
      queue_.push_front(std::move(job));
    } else {
      queue_.push_back(std::move(job));
    }
    ++unfinished_;
  }
  wake_.notify_one();
}

void Workers::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    if (--unfinished_ == 0) idle_.notify_all();
  }
}

bool Workers::wait(const std::function<bool()>& tick, int interval_ms) {
  std::unique_lock lock(mutex_);
  while (unfinished_ > 0) {
    idle_.wait_for(lock, std::chrono::milliseconds(interval_ms), [this] { return unfinished_ == 0; });
    if (unfinished_ == 0) break;
    lock.unlock();
    const bool stop = !cancelled() && tick();
    lock.lock();
    if (stop) cancelled_.store(true, std::memory_order_relaxed);
  }
  return cancelled();
}

Workers& SearchContext::workers() {
  if (!workers_) workers_ = std::make_unique<Workers>(options_.threads);
  return *workers_;
}

bool SearchContext::run_jobs(const std::function<void()>& report) {
  if (stopped_) return false;
  const bool cancelled = workers().wait([&] {
    if (report) report();
    return stop_requested();
  });
  if (report) report();
  return !cancelled && !stop_requested();
}

std::string SearchContext::memory_detail(const std::string& path) const {
  return text(T::TakenForSearch) + "   " + size_text(memory_, size_units(texts_)) + "   " +
         text(T::MemoryLoading) + " " + vr::paths::file_name(path) + "]";
}

int SearchContext::percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

}  // namespace vr::search
